// The page of a profile: what it holds, and that no text of a file can break out of where it
// is put. The page's behaviour in a browser is checked by profile_html_check.py.
#include "profile/profile_html.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "profile/grid.hpp"
#include "profile/grid_svg.hpp"
#include "profile/profile.hpp"
#include "profile/profile_sources.hpp"
#include "profile/profile_xyz.hpp"
#include "profile/ts_guess.hpp"
#include "support/profile_support.hpp"

namespace {

namespace profile = vorm::profile;
using vorm_test::profileOf;
using vorm_test::readLogFixture;

// Each test reads a fixture job with readLogFixture, makes its profile with profileOf (or
// job_profile for the grid), renders it with profile::build_html and then cuts the page apart with
// plain string search. between takes what follows the first match of an opening marker, up to the
// next closing one, and count tallies every match. Most checks compare these slices with exact
// strings, so a change to the page's markup, the order of the data block's keys or the formatting
// of its numbers fails here.
const char kSn2[] = "examples/sn2_scan.log";
const char kH2o2Relaxed[] = "tests/fixtures/profile/h2o2_scan_relaxed.log";
const char kBifluoride[] = "tests/fixtures/profile/bifluoride_grid.log";

// Each search resumes one character after the last match, so overlapping matches count too:
// count("aaa", "aa") is 2.
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

bool contains(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

/// The text between `open` and the next `close` after it.
std::string between(const std::string& text, const std::string& open, const std::string& close) {
  const auto start = text.find(open);
  // A missing `open` gives a text naming it, so a failed EXPECT_EQ shows what was absent; a
  // missing `close` leaves end at npos and substr runs to the end of the text.
  if (start == std::string::npos) return "(no " + open + ")";
  const auto end = text.find(close, start + open.size());
  return text.substr(start + open.size(), end - start - open.size());
}

}  // namespace

TEST(ProfileHtml, WritesEveryTextOfTheFileAsTextOnly) {
  const auto job = readLogFixture(kSn2).jobs.at(0);
  auto p = profileOf(job, {"2-1"});
  struct Case {
    std::string text;
    std::string html;  // in <title> and <h1>
    std::string json;  // in the data block, between its quotes
  };
  const std::vector<Case> cases = {
      {"a</script><!--b<script>", "a&lt;/script&gt;&lt;!--b&lt;script&gt;",
       "a\\u003c/script\\u003e\\u003c!--b\\u003cscript\\u003e"},
      {"R&D \"x\" 'y'", "R&amp;D &quot;x&quot; &#39;y&#39;", "R\\u0026D \\\"x\\\" 'y'"},
      {"tab\tline\nback\\slash\x01", "tab line back\\slash",
       "tab\\u0009line\\nback\\\\slash\\u0001"},
      {"\xc3\x85 \xc3\xbc \xf0\x9f\x98\x80", "\xc3\x85 \xc3\xbc \xf0\x9f\x98\x80",
       "\xc3\x85 \xc3\xbc \xf0\x9f\x98\x80"},
      // Latin-1, an overlong '/', a surrogate, a sequence cut short: U+FFFD for each bad byte.
      {"caf\xe9.log", "caf\xef\xbf\xbd.log", "caf\xef\xbf\xbd.log"},
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd",
       "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"end\xe2\x82", "end\xef\xbf\xbd\xef\xbf\xbd", "end\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    p.name = c.text;
    p.warning = c.text;
    const std::string page = profile::build_html(job, p, std::nullopt);
    EXPECT_EQ(between(page, "<title>", "</title>"), c.html);
    EXPECT_EQ(between(page, "<h1 id=\"title\">", "</h1>"), c.html);
    // The title is the first key and warnings the next, so the title's JSON string ends at the
    // quote before ,"warnings".
    EXPECT_EQ(between(page, "\"title\":\"", "\",\"warnings\""), c.json);
    // The list holds the single warning set above, so its one string ends at the quote before "],.
    EXPECT_EQ(between(page, "\"warnings\":[\"", "\"],"), c.json);
    // Only the page's own three scripts end, and nothing opens a comment.
    EXPECT_EQ(count(page, "</script>"), 3u);
    EXPECT_EQ(count(page, "<!--"), 0u);
    // The count of <script includes the JSON data block as well as the executable scripts.
    EXPECT_EQ(count(page, "<script"), 3u);
  }
}

TEST(ProfileHtml, PolicyLetsThePageLoadNothingAndRunOnlyItsOwnScripts) {
  const auto job = readLogFixture(kSn2).jobs.at(0);
  const std::string page = profile::build_html(job, profileOf(job, {"2-1"}), std::nullopt);
  const std::string policy =
      between(page, "<meta http-equiv=\"Content-Security-Policy\" content=\"", "\">");
  // rfind(prefix, 0) == 0 is a starts-with test, since it only tries a match at position 0.
  EXPECT_EQ(policy.rfind("default-src 'none'; script-src 'sha256-", 0), 0u) << policy;
  EXPECT_EQ(count(policy, "'sha256-"), 3u) << policy;  // two scripts, one style sheet
  EXPECT_TRUE(contains(policy, "; img-src data: blob:; base-uri 'none'; form-action 'none'"))
      << policy;
  EXPECT_FALSE(contains(policy, "unsafe")) << policy;
  EXPECT_FALSE(contains(policy, "http")) << policy;
  // Nothing but the page's own markup comes from outside it.
  EXPECT_FALSE(contains(page, " src=")) << "a script or image from a file";
  EXPECT_FALSE(contains(page, "<link"));
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_FALSE(contains(page, "{{")) << "a part of the template left unfilled";
  EXPECT_TRUE(contains(page, "<footer>Molecule drawn with 3Dmol.js 2.5.5.</footer>"));
}

TEST(ProfileHtml, DataOfTheWorkedExample) {
  const auto job = readLogFixture(kSn2).jobs.at(0);
  auto p = profileOf(job, {"2-1", "2-3"});
  p.name = "sn2_scan.log";
  const std::string page = profile::build_html(job, p, profile::ts_guess(p.points));
  const std::string data =
      between(page, "<script type=\"application/json\" id=\"scan-data\">", "</script>");
  // The block opens with title, warnings and columns, then one point per line, each ending in
  // "},\n". The columns keep the atom order of the specs "2-1" and "2-3". Point 1's relative is 0,
  // and its text field rounds the coordinates to 3 decimals and the relative energy to 2.
  EXPECT_EQ(
      data.rfind("{\"title\":\"sn2_scan.log\",\"warnings\":[],\"columns\":["
                 "{\"name\":\"RC2Cl1\",\"axis\":\"RC2Cl1\",\"kind\":\"bond\",\"atoms\":[2,1]},"
                 "{\"name\":\"RC2Br3\",\"axis\":\"RC2Br3\",\"kind\":\"bond\",\"atoms\":[2,3]}],"
                 "\"points\":[{\"number\":1,\"values\":[3.2,1.95],"
                 "\"energy\":-3074.02345678,\"relative\":0,\"converged\":\"yes\",\"frame\":0,"
                 "\"text\":{\"values\":[\"3.200\",\"1.950\"],\"energy\":\"-3074.02345678\","
                 "\"relative\":\"0.00\"}},\n",
                 0),
      0u)
      << data.substr(0, 600);
  // Point 5 lies 0.02223074 Eh above point 1; its relative holds that difference in kcal/mol at
  // full double precision, while only the text field rounds it.
  EXPECT_TRUE(contains(data,
                       "\n{\"number\":5,\"values\":[2.5,2.65],\"energy\":-3074.00122604,"
                       "\"relative\":13.949999963993642,"))
      << data;
  EXPECT_TRUE(contains(data,
                       "\"ts_guess\":4,\"grid\":null,\"bonds\":{\"factor\":1.2,\"radii\":"
                       "{\"Br\":1.2,\"C\":0.76,\"Cl\":1.02,\"H\":0.31}},"
                       "\"path_name\":\"sn2_scan.xyz\",\"path_xyz\":\""));
  // The path to save is --xyz's, whole.
  std::string xyz;
  // Newlines become the two characters \n, as JSON writes them; this matches only while the xyz
  // text holds no other character JSON escapes.
  for (const char c : profile::build_xyz(job, p))
    xyz += c == '\n' ? std::string("\\n") : std::string(1, c);
  // path_xyz is the last key of the data block, so the string is followed by "}.
  EXPECT_TRUE(contains(data, "\"path_xyz\":\"" + xyz + "\"}")) << data.substr(data.size() - 300);
  // The plot is the one --svg writes, inside the page from its <svg on.
  EXPECT_EQ(count(page, "<circle class=\"point converged\""), 9u);
  EXPECT_EQ(count(page, "<?xml"), 0u);
}

TEST(ProfileHtml, AnglesDihedralsAndPointsWithoutAUsableEnergy) {
  const auto job = readLogFixture(kH2o2Relaxed).jobs.at(0);
  auto p = profileOf(job, {"3-1-2-4", "3-1-2"});
  // Only point 2's energy is removed, and relative_energies is run again because the relative
  // values were derived from the old energies.
  p.points[1].energy = std::nan("");
  p.relative = profile::relative_energies(p.points, profile::Reference::kFirst);
  const std::string page = profile::build_html(job, p, std::nullopt);
  EXPECT_TRUE(contains(page, "\"kind\":\"dihedral\",\"atoms\":[3,1,2,4]}")) << page.substr(0, 99);
  EXPECT_TRUE(contains(page, "\"kind\":\"angle\",\"atoms\":[3,1,2]}"));
  // A point's object ends with the close of its text object, hence the "}}".
  const std::string second = between(page, "\n{\"number\":2,", "}}");
  // A NaN energy is written as null in the numbers and as "-" in the text.
  EXPECT_TRUE(contains(second, "\"energy\":null,\"relative\":null,\"converged\":"));
  EXPECT_TRUE(contains(second, "\"energy\":\"-\",\"relative\":\"-\"")) << second;
  // With no ts guess passed, the key is still written, as null.
  EXPECT_TRUE(contains(page, "\"ts_guess\":null,"));
}

TEST(ProfileHtml, SavedPathIsNamedAfterTheFile) {
  const auto job = readLogFixture(kSn2).jobs.at(0);
  auto p = profileOf(job, {});
  // The last extension is dropped, and .gz is dropped together with the one before it; a name that
  // is only an extension keeps it and gains .xyz, and an empty name gives path.xyz.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"sn2_scan.log", "sn2_scan.xyz"},
      {"run.log.gz", "run.xyz"},
      {"a.b.out", "a.b.xyz"},
      {"plain", "plain.xyz"},
      {".hidden", ".hidden.xyz"},
      {"", "path.xyz"},
      {".gz", ".gz.xyz"},
  };
  for (const auto& [name, saved] : cases) {
    SCOPED_TRACE(name);
    p.name = name;
    EXPECT_EQ(between(profile::build_html(job, p, std::nullopt), "\"path_name\":\"", "\""), saved);
  }
}

TEST(ProfileHtml, FrameHoldsThePageWholeInItsSrcdoc) {
  const auto job = readLogFixture(kSn2).jobs.at(0);
  auto p = profileOf(job, {"2-1"});
  // The quotes, ampersand and angle brackets in the name test that the frame's escaping covers
  // text of the file as well as the page's own markup.
  p.name = "a \"quoted\" & <tagged> name";
  const std::string page = profile::build_html(job, p, std::nullopt);
  const std::string frame = profile::html_frame(page);
  const std::string open =
      "<iframe sandbox=\"allow-scripts allow-downloads\" style=\"width: 100%; height: 900px; "
      "border: 0\" srcdoc=\"";
  ASSERT_EQ(frame.rfind(open, 0), 0u);
  // 11 is the length of "\"></iframe>", the text that must close the attribute and the frame.
  ASSERT_EQ(frame.substr(frame.size() - 11), "\"></iframe>");
  // Nothing in the attribute ends it or opens a tag; read back, it is the page.
  std::string srcdoc = frame.substr(open.size(), frame.size() - open.size() - 11);
  EXPECT_EQ(count(srcdoc, "\""), 0u);
  EXPECT_EQ(count(srcdoc, "<"), 0u);
  std::string back;
  // Only the four entities are decoded; any other entity fails the check below, and at = end with
  // the loop's ++ steps past its ';'.
  for (std::size_t at = 0; at < srcdoc.size(); ++at) {
    if (srcdoc[at] != '&') {
      back += srcdoc[at];
      continue;
    }
    const std::size_t end = srcdoc.find(';', at);
    const std::string entity = srcdoc.substr(at, end - at + 1);
    back += entity == "&amp;" ? '&' : entity == "&quot;" ? '"' : entity == "&lt;" ? '<' : '>';
    EXPECT_TRUE(entity == "&amp;" || entity == "&quot;" || entity == "&lt;" || entity == "&gt;")
        << entity;
    at = end;
  }
  EXPECT_EQ(back, page);
}

TEST(ProfileHtml, GridPageCarriesItsMapCellsPathAndSaddle) {
  // The 3 x 2 grid of tests/fixtures/profile/README, its lowest path from point 1 to point 3
  // through point 5.
  const auto data = readLogFixture(kBifluoride);
  std::vector<std::string> warnings;
  // No coordinate specs are given, warnings collects what job_profile reports, and energies are
  // taken relative to the first point.
  const auto p = profile::job_profile(data, 0, "bifluoride_grid.log", {},
                                      profile::Reference::kFirst, warnings);
  ASSERT_TRUE(p.grid.has_value());
  // The ends are point numbers from 1, while the path in the data holds indices from 0: [0,4,2] is
  // points 1, 5 and 3.
  const auto path = profile::grid_path(p, 1, 3);
  ASSERT_TRUE(path.has_value());
  // The path's saddle is passed as the ts guess, and the path itself as the last argument.
  const std::string page = profile::build_html(data.jobs[0], p, path->saddle, &*path);
  EXPECT_TRUE(contains(page,
                       "\"ts_guess\":2,\"grid\":{\"shape\":[3,2],\"path\":[0,4,2],"
                       "\"saddle\":2},\"bonds\":"))
      << between(page, "\"ts_guess\"", "\"bonds\"");
  // Each point's place, (i, j) from 0, on its line of the data.
  const std::vector<std::string> places = {"[0,0]", "[1,0]", "[2,0]", "[2,1]", "[1,1]", "[0,1]"};
  for (std::size_t k = 0; k < places.size(); ++k) {
    SCOPED_TRACE(k);
    // Each point's line of the data ends at its newline, and its frame index is its number less
    // one.
    const std::string line = between(page, "{\"number\":" + std::to_string(k + 1) + ",", "\n");
    EXPECT_TRUE(contains(line, ",\"frame\":" + std::to_string(k) + ",")) << line;
    EXPECT_TRUE(contains(line, "\"},\"cell\":" + places[k] + "}")) << line;
  }
  // The plot is the map --svg writes of the same path, from its <svg on.
  const std::string map = profile::build_grid_svg(p, &*path);
  // The text before <svg is cut off, since the page embeds only the svg element itself.
  EXPECT_TRUE(contains(page, map.substr(map.find("<svg"))));
  // A grid page draws a map, never the circles of a scan plot.
  EXPECT_EQ(count(page, "<circle class=\"point"), 0u);

  // Without a path (points without an energy part its ends) the map has none, nor the data.
  const std::string pathless = profile::build_html(data.jobs[0], p, std::nullopt, nullptr);
  EXPECT_TRUE(contains(pathless,
                       "\"ts_guess\":null,\"grid\":{\"shape\":[3,2],\"path\":[],"
                       "\"saddle\":null},"));
  EXPECT_EQ(count(pathless, "<g class=\"path\""), 0u);
  EXPECT_EQ(count(pathless, "<g class=\"cells\""), 1u);
}

TEST(ProfileHtml, ProfileWithoutEnergiesHasNoPlot) {
  // The structures of a scan before it runs: geometries and coordinates only.
  const auto job = readLogFixture(kSn2).jobs.at(0);
  auto p = profileOf(job, {"2-1"});
  // Every energy is removed and the relative energies are recomputed, leaving nothing to plot.
  for (auto& point : p.points) point.energy = std::nan("");
  p.relative = profile::relative_energies(p.points, profile::Reference::kFirst);
  const std::string page = profile::build_html(job, p, std::nullopt);
  EXPECT_TRUE(
      contains(page, "<section id=\"plot\" aria-label=\"Energy along the scan\"></section>"));
  EXPECT_EQ(count(page, "<svg"), 0u);
  // All nine points keep their frames while both energy fields are null.
  EXPECT_EQ(count(page, "\"energy\":null,\"relative\":null"), 9u);
  EXPECT_EQ(count(page, "\"frame\":"), 9u);
  // One point with an energy brings the plot back.
  p.points[4].energy = -3074.0;
  EXPECT_EQ(count(profile::build_html(job, p, std::nullopt), "<svg"), 1u);
}
