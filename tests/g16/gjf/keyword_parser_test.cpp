// Route keyword parser: route shapes, accumulation, classification, queries, geometry
// options, and words of pathological size.
#include "g16/gjf/keyword_parser.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>  // for setenv, unsetenv
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "g16/gjf/gjf_data.hpp"
#include "g16/gjf/gjf_parser.hpp"
#include "support/test_support.hpp"

namespace gjf = vorm::g16::gjf;

namespace {

using Options = std::map<std::string, std::string>;

struct ExpectedKeyword {
  std::string name;
  Options variables;
};

using vorm_test::EnvGuard;

/// A path that names no file, so that nothing gets classified.
std::string missingYaml() { return "/nonexistent-vorm-dir/keyword.yaml"; }

void expectKeywords(const gjf::ParsedKeywords& parsed,
                    const std::vector<ExpectedKeyword>& expected) {
  ASSERT_EQ(parsed.keywords.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("keyword " + std::to_string(i));
    EXPECT_EQ(parsed.keywords[i].name, expected[i].name);
    EXPECT_EQ(parsed.keywords[i].variables, expected[i].variables);
  }
}

gjf::ControlSection controlWithRoute(std::vector<std::string> words) {
  gjf::ControlSection control;
  control.route_section = std::move(words);
  return control;
}

// ---------------------------------------------------------------------------------------

struct RouteCase {
  std::string route;
  std::string output_mode;
  std::string method;
  std::string basis_set;
  std::string geometry_method;
  std::string geometry_basis_set;
  std::vector<ExpectedKeyword> keywords;
};

const std::vector<RouteCase>& routeCases() {
  static const std::vector<RouteCase> cases = {
      {"#p opt freq b3lyp/6-31g(d)", "p", "b3lyp", "6-31g(d)", "", "", {{"opt", {}}, {"freq", {}}}},
      {"#n#p sp", "n#p", "", "", "", "", {{"sp", {}}}},
      {"#n sp", "n", "", "", "", "", {{"sp", {}}}},
      {"# sp", "", "", "", "", "", {{"sp", {}}}},
      {"sp", "", "", "", "", "", {{"sp", {}}}},
      {"#T sp", "", "", "", "", "", {{"T", {}}, {"sp", {}}}},
      {"#N opt", "", "", "", "", "", {{"N", {}}, {"opt", {}}}},
      {"#P opt", "", "", "", "", "", {{"P", {}}, {"opt", {}}}},
      {"#t opt", "", "", "", "", "", {{"t", {}}, {"opt", {}}}},
      // Nothing separates the print level from the first keyword.
      {"#popt", "p", "", "", "", "", {{"opt", {}}}},
      {"#np", "n", "", "", "", "", {{"p", {}}}},
      {"#", "", "", "", "", "", {}},
      {"", "", "", "", "", "", {}},
      {"  \t#p   opt  \r\n", "p", "", "", "", "", {{"opt", {}}}},
      {"#p\topt", "p", "", "", "", "", {{"opt", {}}}},
      {"# B3LYP/6-31G(d) Opt", "", "B3LYP", "6-31G(d)", "", "", {{"Opt", {}}}},
      {"b3lyp/6-31g(d)//hf/sto-3g", "", "b3lyp", "6-31g(d)", "hf", "sto-3g", {}},
      {"opt(calcfc,maxcycles=100)",
       "",
       "",
       "",
       "",
       "",
       {{"opt", {{"calcfc", "TRUE"}, {"maxcycles", "100"}}}}},
      {"opt=(calcfc,maxcycles=100)",
       "",
       "",
       "",
       "",
       "",
       {{"opt", {{"calcfc", "TRUE"}, {"maxcycles", "100"}}}}},
      // A space inside the parentheses makes two route words.
      {"opt=(calcfc, maxcycles=100)",
       "",
       "",
       "",
       "",
       "",
       // Parentheses still open at a blank go on in the next word: one keyword.
       {{"opt", {{"calcfc", "TRUE"}, {"maxcycles", "100"}}}}},
      {"opt(a,,b)", "", "", "", "", "", {{"opt", {{"a", "TRUE"}, {"b", "TRUE"}}}}},
      {"opt(maxcycles=5,maxcycles=9)", "", "", "", "", "", {{"opt", {{"maxcycles", "9"}}}}},
      {"iop(3/33=1)", "", "", "", "", "", {{"iop", {{"3/33", "1"}}}}},
      {"iop(3/33=1,3/34=2)", "", "", "", "", "", {{"iop", {{"3/33", "1"}, {"3/34", "2"}}}}},
      {"basis=6-31g(d)", "", "", "6-31g(d)", "", "", {}},
      {"Gen=6-311G**", "", "", "6-311G**", "", "", {}},
      {"basis=6-31+g(d)", "", "", "", "", "", {{"basis", {{"d", "TRUE"}}}}},
      {"basis=6-311+g(d,p)", "", "", "", "", "", {{"basis", {{"d", "TRUE"}, {"p", "TRUE"}}}}},
      {"scrf=pcm(solvent=water)", "", "", "", "", "", {{"scrf", {{"solvent", "water"}}}}},
      {"geom=check", "", "", "", "", "", {{"geom", {{"check", "TRUE"}}}}},
      {"maxdisk=10GB", "", "", "", "", "", {{"maxdisk", {{"10GB", "TRUE"}}}}},
      {"a=b=c", "", "", "", "", "", {{"a", {{"b", "c"}}}}},
      {"Geom=AllCheck", "", "", "", "", "", {{"Geom", {{"AllCheck", "TRUE"}}}}},
      // Words that make sense as nothing disappear.
      {"a/b/c", "", "", "", "", "", {}},
      {"/b", "", "", "", "", "", {}},
      {"a/", "", "", "", "", "", {}},
      {"a//b/c", "", "", "", "", "", {}},
      {"opt(a)(b)", "", "", "", "", "", {}},
      {"opt(a)x", "", "", "", "", "", {}},
      {"opt()", "", "", "", "", "", {}},
      {"(a)", "", "", "", "", "", {}},
      {"#p opt a/b/c freq", "p", "", "", "", "", {{"opt", {}}, {"freq", {}}}},
      // A '/' after the parentheses is a method/basis word.
      {"cis(nstates=3)/6-31G(d)", "", "cis(nstates=3)", "6-31G(d)", "", "", {}},
      {"#p hf/sto-3g mp2/cc-pvdz", "p", "mp2", "cc-pvdz", "", "", {}},
      // Pieces of an option list split at a blank never replace the method and basis set.
      {"#p PBE1PBE/GEN 5D IOP(4/69=2, 6/7=3)",
       "p",
       "PBE1PBE",
       "GEN",
       "",
       "",
       {{"5D", {}}, {"IOP", {{"4/69", "2"}, {"6/7", "3"}}}}},
      {"#p ONIOM(UB3LYP/def2SVP EmpiricalDispersion=GD3BJ:Amber=SoftFirst)",
       "p",
       "",
       "",
       "",
       "",
       {{"ONIOM", {{"UB3LYP/def2SVP", "TRUE"}, {"EmpiricalDispersion", "GD3BJ:Amber=SoftFirst"}}}}},
      {"iofchk)/6-311g**:uff=qeq)",
       "",
       "",
       "",
       "",
       "",
       {{"iofchk)/6-311g**:uff", {{"qeq)", "TRUE"}}}}},
      {"(a)(b/c)", "", "(a)(b", "c)", "", "", {}},
  };
  return cases;
}

TEST(G16KeywordParser, SplitsRoutesIntoModeMethodBasisAndKeywords) {
  for (const auto& c : routeCases()) {
    SCOPED_TRACE("route: " + c.route);
    const gjf::ParsedKeywords parsed =
        gjf::GJFParser::parse_keywords_from_line(c.route, missingYaml());
    EXPECT_EQ(parsed.output_mode, c.output_mode);
    EXPECT_EQ(parsed.method, c.method);
    EXPECT_EQ(parsed.basis_set, c.basis_set);
    EXPECT_EQ(parsed.geometry_method, c.geometry_method);
    EXPECT_EQ(parsed.geometry_basis_set, c.geometry_basis_set);
    expectKeywords(parsed, c.keywords);
    for (const auto& keyword : parsed.keywords) EXPECT_EQ(keyword.category, "other");
  }
}

TEST(G16KeywordParser, ParsesRouteWordsJoinedBySpaces) {
  const auto parsed = gjf::GJFParser::parse_keywords(
      {"#p", "opt=(calcfc,", "maxcycles=100)", "b3lyp/6-31g(d)"}, missingYaml());
  EXPECT_EQ(parsed.output_mode, "p");
  EXPECT_EQ(parsed.method, "b3lyp");
  expectKeywords(parsed, {{"opt", {{"calcfc", "TRUE"}, {"maxcycles", "100"}}}});
  // Options a blank separates, without commas, are options all the same.
  const auto blanks = gjf::GJFParser::parse_keywords(
      {"#p", "Opt(Tight", "MaxCyc=100)", "IOp(1/2,", "2/3)", "b3lyp/6-31g(d)"}, missingYaml());
  EXPECT_EQ(blanks.method, "b3lyp");
  EXPECT_EQ(blanks.basis_set, "6-31g(d)");
  expectKeywords(blanks, {{"Opt", {{"Tight", "TRUE"}, {"MaxCyc", "100"}}},
                          {"IOp", {{"1/2", "TRUE"}, {"2/3", "TRUE"}}}});
  // Parentheses that never close join nothing.
  const auto open = gjf::GJFParser::parse_keywords({"#p", "opt(tight", "freq"}, missingYaml());
  expectKeywords(open, {{"opt(tight", {}}, {"freq", {}}});
}

TEST(G16KeywordParser, AddsEachRouteToTheStateUntilReset) {
  gjf::G16KeywordParser parser;
  parser.parse("#p opt hf/sto-3g//b3lyp/6-31g");
  parser.parse("freq mp2/cc-pvdz");
  auto parsed = parser.get_parsed_keywords();
  EXPECT_EQ(parsed.output_mode, "p");
  EXPECT_EQ(parsed.method, "mp2");
  EXPECT_EQ(parsed.basis_set, "cc-pvdz");
  // Not set by the second route, so kept from the first.
  EXPECT_EQ(parsed.geometry_method, "b3lyp");
  EXPECT_EQ(parsed.geometry_basis_set, "6-31g");
  expectKeywords(parsed, {{"opt", {}}, {"freq", {}}});

  parser.parse("#n sp");
  EXPECT_EQ(parser.get_parsed_keywords().output_mode, "n");

  parser.reset();
  parsed = parser.get_parsed_keywords();
  EXPECT_EQ(parsed.output_mode, "");
  EXPECT_EQ(parsed.method, "");
  EXPECT_EQ(parsed.basis_set, "");
  EXPECT_EQ(parsed.geometry_method, "");
  EXPECT_EQ(parsed.geometry_basis_set, "");
  EXPECT_TRUE(parsed.keywords.empty());
}

TEST(G16KeywordParser, ResetKeepsTheLoadedClassification) {
  vorm_test::TempDir dir;
  vorm_test::writeFile(dir.file("k.yaml"), "job:\n- opt\n");
  gjf::G16KeywordParser parser;
  EXPECT_TRUE(parser.load_config(dir.file("k.yaml")));
  parser.parse("opt");
  parser.reset();
  EXPECT_TRUE(parser.config_loaded);
  parser.parse("opt freq");
  const auto parsed = parser.get_parsed_keywords();
  ASSERT_EQ(parsed.keywords.size(), 2u);
  EXPECT_EQ(parsed.keywords[0].category, "job");
  EXPECT_EQ(parsed.keywords[1].category, "other");
}

TEST(G16KeywordParser, ClassifiesKeywordsButNotMethodOrBasis) {
  vorm_test::TempDir dir;
  vorm_test::writeFile(dir.file("k.yaml"), "method:\n- b3lyp\n- hf\nbasis:\n- sto-3g\n");
  const auto parsed =
      gjf::GJFParser::parse_keywords_from_line("#p hf/sto-3g B3LYP opt", dir.file("k.yaml"));
  EXPECT_EQ(parsed.method, "hf");
  ASSERT_EQ(parsed.keywords.size(), 2u);
  EXPECT_EQ(parsed.keywords[0].name, "B3LYP");
  EXPECT_EQ(parsed.keywords[0].category, "method");
  EXPECT_EQ(parsed.keywords[1].category, "other");
}

TEST(G16KeywordParser, ClassifiesKeywordsOfEarlierRoutesWhenLoadedLater) {
  vorm_test::TempDir dir;
  vorm_test::writeFile(dir.file("k.yaml"), "job:\n- opt\n- freq\n");
  gjf::G16KeywordParser parser;
  parser.parse("opt");
  EXPECT_EQ(parser.keywords.at(0).category, "other");
  EXPECT_FALSE(parser.load_config(dir.file("missing.yaml")));
  EXPECT_FALSE(parser.config_loaded);
  EXPECT_TRUE(parser.load_config(dir.file("k.yaml")));
  parser.parse("freq");
  ASSERT_EQ(parser.keywords.size(), 2u);
  EXPECT_EQ(parser.keywords[0].category, "job");
  EXPECT_EQ(parser.keywords[1].category, "job");
}

TEST(G16KeywordParser, SearchesAndReadsTheClassificationFileOnEveryCall) {
  vorm_test::TempDir dir;
  const std::string yaml = dir.file("k.yaml");
  EnvGuard env("VORM_G16_KEYWORD_YAML");
  env.set(yaml);

  vorm_test::writeFile(yaml, "first:\n- opt\n");
  EXPECT_EQ(gjf::GJFParser::parse_keywords_from_line("opt", "").keywords.at(0).category, "first");
  vorm_test::writeFile(yaml, "second:\n- opt\n");
  EXPECT_EQ(gjf::GJFParser::parse_keywords({"opt"}, "").keywords.at(0).category, "second");
  // An explicit path wins over the search.
  vorm_test::writeFile(dir.file("other.yaml"), "third:\n- opt\n");
  EXPECT_EQ(gjf::GJFParser::parse_keywords({"opt"}, dir.file("other.yaml")).keywords.at(0).category,
            "third");
}

TEST(G16KeywordParser, StepHelpersFollowTheirRules) {
  const gjf::G16KeywordParser parser;
  EXPECT_EQ(parser.trim(" \t\r\nopt freq\n"), "opt freq");
  EXPECT_EQ(parser.trim(" \t\r\n"), "");
  EXPECT_EQ(parser.to_lower("B3LYP/6-31G(D)"), "b3lyp/6-31g(d)");
  EXPECT_EQ(parser.split(" a , b ,, c ,", ','), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(parser.split("", ' ').empty());

  const std::pair<const char*, bool> basis_cases[] = {
      {"basis=6-31g(d)", true},
      {"Gen=6-311G**", true},
      {"x=6-31G", true},
      {"basis=6-31+g(d)", false},
      {"basis=6-311+g(d,p)", false},
      {"6-31g", false},
      {"a=b=6-31g", false},
      {"x=6-3", false},
  };
  for (const auto& [token, expected] : basis_cases) {
    SCOPED_TRACE(token);
    EXPECT_EQ(parser.is_basis_set_pattern(token), expected);
  }
}

// ---------------------------------------------------------------------------------------
// The two word shapes are matched without std::regex; these are the expressions they stand for.

struct ReferenceResult {
  std::string method, basis, geometry_method, geometry_basis;
  std::optional<std::string> keyword;
  std::string inside;
};

ReferenceResult referenceParse(const std::string& word) {
  static const std::regex slash("^([^/]+)/([^/]+)(?://([^/]+)/([^/]+))?$");
  static const std::regex parentheses(R"(^([^=()]+)(?:=([^()]*))?\(([^)]+)\)$)");
  ReferenceResult r;
  const auto slash_at = word.find('/');
  const auto open = word.find('(');
  const auto close = word.find(')');
  const bool inside = open != std::string::npos && close != std::string::npos && open < slash_at &&
                      slash_at < close;
  int depth = 0;
  bool balanced = true;
  for (char c : word) {
    depth += (c == '(') ? 1 : (c == ')') ? -1 : 0;
    if (depth < 0) balanced = false;
  }
  balanced = balanced && depth == 0;
  std::smatch m;
  if (slash_at != std::string::npos && !inside && balanced) {
    if (std::regex_match(word, m, slash)) {
      r.method = m[1];
      r.basis = m[2];
      if (m[3].matched && m[4].matched) {
        r.geometry_method = m[3];
        r.geometry_basis = m[4];
      }
    }
  } else if (open != std::string::npos && close != std::string::npos) {
    if (std::regex_match(word, m, parentheses)) {
      r.keyword = m[1];
      r.inside = m[3];
    }
  }
  return r;
}

TEST(G16KeywordParser, WordShapesAgreeWithTheirRegularExpressions) {
  // Every word of up to six characters over the characters that decide the two shapes.
  const std::string alphabet = "a/=(),";
  std::vector<std::string> words = {""};
  std::size_t compared = 0;
  for (int length = 1; length <= 6; ++length) {
    std::vector<std::string> longer;
    for (const auto& w : words) {
      for (char c : alphabet) longer.push_back(w + c);
    }
    words = std::move(longer);
    for (const auto& word : words) {
      const ReferenceResult expected = referenceParse(word);
      gjf::G16KeywordParser parser;
      parser.parse(word);
      const bool has_parentheses =
          word.find('(') != std::string::npos && word.find(')') != std::string::npos;
      if (word.find('/') == std::string::npos && !has_parentheses) continue;
      ++compared;
      SCOPED_TRACE("word: " + word);
      ASSERT_EQ(parser.method, expected.method);
      ASSERT_EQ(parser.basis_set, expected.basis);
      ASSERT_EQ(parser.geometry_method, expected.geometry_method);
      ASSERT_EQ(parser.geometry_basis_set, expected.geometry_basis);
      if (expected.keyword) {
        ASSERT_EQ(parser.keywords.size(), 1u);
        ASSERT_EQ(parser.keywords[0].name, *expected.keyword);
      } else if (has_parentheses) {
        ASSERT_TRUE(parser.keywords.empty());
      }
    }
  }
  EXPECT_GT(compared, 10000u);
}

// ---------------------------------------------------------------------------------------

TEST(ParsedKeywords, QueriesFindKeywordsByNameCategoryAndOption) {
  vorm_test::TempDir dir;
  vorm_test::writeFile(dir.file("k.yaml"), "job:\n- opt\n- freq\nmethod:\n- b3lyp\n");
  const auto parsed = gjf::GJFParser::parse_keywords_from_line(
      "#p Opt(tight) opt=(maxcycles=5) OPT(maxcycles=9) freq B3LYP", dir.file("k.yaml"));

  const auto opts = parsed.get_keywords_by_name("  OPT \t");
  ASSERT_EQ(opts.size(), 3u);
  EXPECT_EQ(opts[0].name, "Opt");
  EXPECT_EQ(opts[2].name, "OPT");
  EXPECT_TRUE(parsed.has_keyword("freq"));
  EXPECT_TRUE(parsed.has_keyword(" Freq "));
  EXPECT_FALSE(parsed.has_keyword("scf"));

  EXPECT_EQ(parsed.get_keywords_by_category("job").size(), 4u);
  EXPECT_EQ(parsed.get_keywords_by_category("method").size(), 1u);
  EXPECT_TRUE(parsed.get_keywords_by_category("Method").empty());
  EXPECT_TRUE(parsed.get_keywords_by_category(" method").empty());

  // The first keyword in route order that carries the option answers.
  EXPECT_EQ(parsed.get_keyword_variable("opt", "maxcycles"), std::optional<std::string>("5"));
  EXPECT_EQ(parsed.get_keyword_variable("opt", "tight"), std::optional<std::string>("TRUE"));
  EXPECT_EQ(parsed.get_keyword_variable("opt", "MaxCycles"), std::nullopt);
  EXPECT_EQ(parsed.get_keyword_variable("scf", "tight"), std::nullopt);
}

TEST(ParsedKeywords, NameQueriesDoNotTrimStoredNames) {
  gjf::ParsedKeywords parsed;
  gjf::KeywordInfo keyword;
  keyword.name = " opt";
  parsed.keywords.push_back(keyword);
  EXPECT_FALSE(parsed.has_keyword("opt"));
  EXPECT_TRUE(parsed.get_keywords_by_name("opt").empty());
  EXPECT_TRUE(parsed.get_keywords_by_category("other").size() == 1u);
}

TEST(ParsedKeywords, QueryResultsAreCopies) {
  const auto parsed = gjf::GJFParser::parse_keywords_from_line("opt(tight)", missingYaml());
  auto found = parsed.get_keywords_by_name("opt");
  ASSERT_EQ(found.size(), 1u);
  found[0].variables["tight"] = "changed";
  EXPECT_EQ(parsed.get_keyword_variable("opt", "tight"), std::optional<std::string>("TRUE"));
}

// ---------------------------------------------------------------------------------------

struct GeomCase {
  std::vector<std::string> words;
  bool check;
  bool allchk;
};

TEST(GJFParser, RecognisesGeometryFromTheCheckpointFile) {
  const std::vector<GeomCase> cases = {
      {{"#p", "opt", "geom=check"}, true, false},
      {{"#p", "Geom=Check"}, true, false},
      {{"#p", "GEOM=CHECK"}, true, false},
      {{"#p", "geom=(check,modredundant)"}, true, false},
      {{"#p", "geom(check)"}, true, false},
      {{"#p", "geom=allcheck"}, false, true},
      {{"#p", "geom=allchk"}, false, true},
      {{"#p", "Geom=AllCheck"}, false, true},
      {{"#p", "geom=(allcheck)"}, false, true},
      {{"#p", "geom(AllCheck,NoKeepConstants)"}, false, true},
      {{"#p", "geom=(step=check)"}, true, false},
      // Gaussian's full words and their shortenings.
      {{"#p", "Geom=CheckPoint"}, true, false},
      {{"#p", "geom=checkp"}, true, false},
      {{"#p", "geom=(Checkpoint,Step=3)"}, true, false},
      {{"#p", "geom=chec"}, false, false},
      {{"#p", "geom=checkpoints"}, false, false},
      {{"#p", "Geom=AllCheckpoint"}, false, true},
      {{"#p", "geom(allche)"}, false, true},
      {{"#p", "geom=allch"}, false, false},
      {{"#p", "guess=check"}, false, false},
      {{"#p", "geom"}, false, false},
      {{"#p", "geom", "=", "check"}, false, false},
      {{"#p", "opt(check)"}, false, false},
      {{"#p", "geom=connectivity", "geom=check"}, true, false},
      {{"#p geom=check"}, true, false},  // one stored word holding the whole route
      {{}, false, false},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& w : c.words) shown += "[" + w + "]";
    SCOPED_TRACE("route words: " + shown);
    const gjf::ControlSection control = controlWithRoute(c.words);
    EXPECT_EQ(gjf::GJFParser::is_geom_check(control), c.check);
    EXPECT_EQ(gjf::GJFParser::is_geom_allchk(control), c.allchk);
  }
}

TEST(GJFParser, GeometryOptionIsTrimmedAndCaseInsensitive) {
  const auto control = controlWithRoute({"#p", "Geom=(Connectivity,ModRedundant)"});
  EXPECT_TRUE(gjf::GJFParser::has_geom_option(control, " CONNECTIVITY\t"));
  EXPECT_TRUE(gjf::GJFParser::has_geom_option(control, "modredundant"));
  EXPECT_FALSE(gjf::GJFParser::has_geom_option(control, "check"));
  // Option names and values both count: geom=step=check holds step = check.
  const auto step = controlWithRoute({"#p", "geom=step=check"});
  EXPECT_TRUE(gjf::GJFParser::has_geom_option(step, "step"));
  EXPECT_TRUE(gjf::GJFParser::has_geom_option(step, "CHECK"));
  EXPECT_FALSE(gjf::GJFParser::has_geom_option(step, "step=check"));
}

TEST(GJFParser, GeometryChecksDoNotDependOnTheClassificationFile) {
  vorm_test::TempDir dir;
  EnvGuard env("VORM_G16_KEYWORD_YAML");
  vorm_test::writeFile(dir.file("k.yaml"), "aaa:\n- geom\n- *\n");
  env.set(dir.file("k.yaml"));
  EXPECT_TRUE(gjf::GJFParser::is_geom_check(controlWithRoute({"#p", "geom=check"})));
  env.set(dir.file("broken"));
  EXPECT_TRUE(gjf::GJFParser::is_geom_check(controlWithRoute({"#p", "geom=check"})));
}

// ---------------------------------------------------------------------------------------
// Words far beyond any real route give a result and never exhaust the stack.

constexpr std::size_t kMegabyte = 1u << 20;

TEST(G16KeywordParser, HandlesMegabyteRouteWords) {
  const std::string run(kMegabyte, 'x');

  auto parsed = gjf::GJFParser::parse_keywords_from_line("#p b3lyp" + run, missingYaml());
  ASSERT_EQ(parsed.keywords.size(), 1u);
  EXPECT_EQ(parsed.keywords[0].name.size(), 5 + kMegabyte);

  parsed = gjf::GJFParser::parse_keywords_from_line("m/" + run, missingYaml());
  EXPECT_EQ(parsed.method, "m");
  EXPECT_EQ(parsed.basis_set.size(), kMegabyte);

  parsed = gjf::GJFParser::parse_keywords_from_line("a/b//c/" + run, missingYaml());
  EXPECT_EQ(parsed.geometry_basis_set.size(), kMegabyte);

  parsed = gjf::GJFParser::parse_keywords_from_line("opt(" + run + ")", missingYaml());
  ASSERT_EQ(parsed.keywords.size(), 1u);
  EXPECT_EQ(parsed.keywords[0].variables.count(run), 1u);

  parsed = gjf::GJFParser::parse_keywords_from_line("scrf=" + run + "(a)", missingYaml());
  ASSERT_EQ(parsed.keywords.size(), 1u);
  EXPECT_EQ(parsed.keywords[0].name, "scrf");

  std::string slashes;
  for (std::size_t i = 0; i < kMegabyte / 2; ++i) slashes += "a/";
  parsed = gjf::GJFParser::parse_keywords_from_line(slashes, missingYaml());
  EXPECT_TRUE(parsed.method.empty());
  EXPECT_TRUE(parsed.keywords.empty());

  std::string options = "geom=(";
  while (options.size() < kMegabyte) options += "check,";
  options += "allcheck)";
  EXPECT_TRUE(gjf::GJFParser::is_geom_check(controlWithRoute({"#p", options})));
  EXPECT_TRUE(gjf::GJFParser::is_geom_allchk(controlWithRoute({"#p", options})));
}

TEST(G16KeywordParser, ClassifiesMegabyteKeywordsAgainstWildcardPatterns) {
  vorm_test::TempDir dir;
  vorm_test::writeFile(dir.file("k.yaml"), "job:\n- opt*\nlong:\n- [ur]?hf\n- x\n");
  const std::string run(kMegabyte, 'x');
  auto parsed = gjf::GJFParser::parse_keywords_from_line("opt" + run, dir.file("k.yaml"));
  ASSERT_EQ(parsed.keywords.size(), 1u);
  EXPECT_EQ(parsed.keywords[0].category, "job");
  parsed = gjf::GJFParser::parse_keywords_from_line(run, dir.file("k.yaml"));
  ASSERT_EQ(parsed.keywords.size(), 1u);
  EXPECT_EQ(parsed.keywords[0].category, "other");

  const std::string shipped = vorm_test::sourcePath("data/g16_gjf/keyword.yaml");
  parsed = gjf::GJFParser::parse_keywords_from_line("#P opt" + run + " " + run, shipped);
  ASSERT_EQ(parsed.keywords.size(), 3u);
  EXPECT_EQ(parsed.keywords[0].category, "output");
  EXPECT_EQ(parsed.keywords[1].category, "other");
  EXPECT_EQ(parsed.keywords[2].category, "other");
}

TEST(G16KeywordParser, HandlesTenThousandNestedParentheses) {
  const std::string open(10000, '(');
  const std::string close(10000, ')');
  const std::vector<std::string> dropped = {
      "opt" + open + "calcfc" + close, open + close,         "geom=" + open + "check" + close,
      "iop" + open + "3/33=1" + close, open + "a/b" + close,
  };
  for (const auto& word : dropped) {
    SCOPED_TRACE(word.substr(0, 12));
    const auto parsed =
        gjf::GJFParser::parse_keywords_from_line("#p " + word + " sp", missingYaml());
    EXPECT_EQ(parsed.output_mode, "p");
    EXPECT_TRUE(parsed.method.empty());
    expectKeywords(parsed, {{"sp", {}}});
  }

  // One closing parenthesis short of balance: the '/' lies outside the parentheses.
  const auto parsed =
      gjf::GJFParser::parse_keywords_from_line(open + "a" + close + "/b", missingYaml());
  EXPECT_EQ(parsed.method, open + "a" + close);
  EXPECT_EQ(parsed.basis_set, "b");

  const auto control = controlWithRoute({"#p", "geom=(check," + open + close + ")"});
  EXPECT_FALSE(gjf::GJFParser::is_geom_check(control));
}

}  // namespace
