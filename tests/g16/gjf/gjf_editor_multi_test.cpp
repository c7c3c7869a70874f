#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "g16/gjf/gjf_data.hpp"
#include "g16/gjf/gjf_editor.hpp"
#include "g16/gjf/gjf_multi_editor.hpp"
#include "g16/gjf/gjf_parser.hpp"
#include "support/test_support.hpp"

namespace gjf = vorm::g16::gjf;

using ::testing::StrEq;
using ::testing::ThrowsMessage;

namespace {

// A one-atom job named by its title, so that tests can tell the jobs apart by it.
gjf::GJFData make_job(const std::string& title, double z = 0.0) {
  gjf::GJFData job;
  job.control.route_section = {"#p", "HF/STO-3G"};
  job.title = title;
  job.geometry.charge = 0;
  job.geometry.spin = 1;
  gjf::AtomCoord atom;
  atom.atom_info.element = "O";
  atom.z = z;
  job.geometry.atoms.push_back(atom);
  return job;
}

gjf::GJFMultiData make_multi(const std::vector<std::string>& titles) {
  gjf::GJFMultiData multi;
  for (const auto& title : titles) multi.jobs.push_back(make_job(title));
  return multi;
}

std::vector<std::string> titles_of(const gjf::GJFMultiEditor& multi) {
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < multi.job_count(); ++i) {
    titles.push_back(multi.job(i).get_data().title);
  }
  return titles;
}

std::string text_of(const gjf::GJFData& job) { return gjf::GJFEditor(job).to_gjf_string(); }

}  // namespace

TEST(GJFMultiEditor, TakesTheJobsInFileOrder) {
  const gjf::GJFMultiEditor multi(make_multi({"first", "second", "third"}));
  EXPECT_EQ(multi.job_count(), 3u);
  EXPECT_EQ(titles_of(multi), (std::vector<std::string>{"first", "second", "third"}));
}

TEST(GJFMultiEditor, WithoutJobsWritesNothing) {
  const gjf::GJFMultiEditor multi(gjf::GJFMultiData{});
  EXPECT_EQ(multi.job_count(), 0u);
  EXPECT_EQ(multi.to_gjf_string(), "");

  vorm_test::TempDir dir;
  const std::string path = dir.file("empty.gjf");
  vorm_test::writeFile(path, "old content\n");
  multi.save_to_file(path);
  EXPECT_EQ(vorm_test::readFile(path), "");
}

TEST(GJFMultiEditor, JoinsJobTextsWithLinkSeparatorLines) {
  const gjf::GJFData a = make_job("job A", 1.0);
  const gjf::GJFData b = make_job("job B", 2.0);
  const gjf::GJFData c = make_job("job C", 3.0);

  EXPECT_EQ(gjf::GJFMultiEditor(gjf::GJFMultiData{{a}}).to_gjf_string(), text_of(a));
  EXPECT_EQ(gjf::GJFMultiEditor(gjf::GJFMultiData{{a, b}}).to_gjf_string(),
            text_of(a) + "--Link1--\n" + text_of(b));
  EXPECT_EQ(gjf::GJFMultiEditor(gjf::GJFMultiData{{a, b, c}}).to_gjf_string(),
            text_of(a) + "--Link1--\n" + text_of(b) + "--Link1--\n" + text_of(c));
}

TEST(GJFMultiEditor, SeparatorFollowsTheBlankLineThatEndsEachJob) {
  const gjf::GJFMultiEditor multi(make_multi({"one", "two"}));
  const std::string text = multi.to_gjf_string();
  // Label column of 40, blank, empty freeze column, blank, three coordinates of 12, blank,
  // empty layer column.
  const std::string zero = "0.000000    ";
  const std::string atom_line = "O" + std::string(39, ' ') + "    " + zero + zero + zero + "   \n";
  EXPECT_EQ(text,
            "#p HF/STO-3G \n\none\n\n0 1\n" + atom_line +  //
                "\n--Link1--\n" +                          //
                "#p HF/STO-3G \n\ntwo\n\n0 1\n" + atom_line + "\n");
}

TEST(GJFMultiEditor, RejectsJobIndicesOutOfRange) {
  struct Case {
    const char* what;
    std::vector<std::string> titles;
    std::function<void(gjf::GJFMultiEditor&)> call;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"job past the end",
       {"a", "b"},
       [](gjf::GJFMultiEditor& m) { (void)m.job(2); },
       "GJF Parse Error: Invalid job index: 2 (total jobs: 2)"},
      {"const job past the end",
       {"a", "b"},
       [](gjf::GJFMultiEditor& m) {
         const gjf::GJFMultiEditor& view = m;
         (void)view.job(7);
       },
       "GJF Parse Error: Invalid job index: 7 (total jobs: 2)"},
      {"remove from no jobs",
       {},
       [](gjf::GJFMultiEditor& m) { m.remove_job(5); },
       "GJF Parse Error: Invalid job index: 5 (total jobs: 0)"},
      {"remove past the end",
       {"a", "b"},
       [](gjf::GJFMultiEditor& m) { m.remove_job(2); },
       "GJF Parse Error: Invalid job index: 2 (total jobs: 2)"},
      {"validate",
       {"a"},
       [](gjf::GJFMultiEditor& m) { m.validate_job_index(1); },
       "GJF Parse Error: Invalid job index: 1 (total jobs: 1)"},
      {"insert past the end",
       {"a", "b"},
       [](gjf::GJFMultiEditor& m) { m.insert_job(3, make_job("x")); },
       "GJF Parse Error: Invalid job index for insert: 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gjf::GJFMultiEditor multi(make_multi(c.titles));
    EXPECT_THAT([&] { c.call(multi); }, ThrowsMessage<gjf::GJFParseException>(StrEq(c.message)));
    EXPECT_EQ(titles_of(multi), c.titles) << "the job list must stay unchanged";
  }
}

TEST(GJFMultiEditor, InsertsAddsAndRemovesJobsByPosition) {
  gjf::GJFMultiEditor multi(make_multi({"a", "b"}));

  multi.insert_job(2, make_job("appended"));
  EXPECT_EQ(titles_of(multi), (std::vector<std::string>{"a", "b", "appended"}));

  multi.insert_job(0, make_job("front"));
  EXPECT_EQ(titles_of(multi), (std::vector<std::string>{"front", "a", "b", "appended"}));

  multi.insert_job(2, make_job("middle"));
  EXPECT_EQ(titles_of(multi), (std::vector<std::string>{"front", "a", "middle", "b", "appended"}));

  const gjf::GJFData copied = make_job("copied");
  multi.add_job(copied);
  multi.add_job(make_job("moved"));
  EXPECT_EQ(titles_of(multi),
            (std::vector<std::string>{"front", "a", "middle", "b", "appended", "copied", "moved"}));
  EXPECT_EQ(copied.title, "copied");

  multi.remove_job(0);
  multi.remove_job(2);
  multi.remove_job(4);
  EXPECT_EQ(titles_of(multi), (std::vector<std::string>{"a", "middle", "appended", "copied"}));
}

TEST(GJFMultiEditor, EditsThroughJobAreSeenByTheTextAndTheData) {
  gjf::GJFMultiEditor multi(make_multi({"a", "b"}));
  multi.job(1).set_charge_and_spin(-1, 2);
  multi.job(1).set_freeze_all(-1);

  const gjf::GJFMultiData data = multi.get_multi_data();
  ASSERT_EQ(data.job_count(), 2u);
  EXPECT_EQ(data.jobs[0].geometry.charge, 0);
  EXPECT_EQ(data.jobs[1].geometry.charge, -1);
  EXPECT_EQ(data.jobs[1].geometry.spin, 2);
  EXPECT_EQ(data.jobs[1].geometry.atoms[0].freeze, -1);

  EXPECT_EQ(multi.to_gjf_string(), text_of(data.jobs[0]) + "--Link1--\n" + text_of(data.jobs[1]));
  EXPECT_NE(multi.to_gjf_string().find("\n-1 2\nO"), std::string::npos);
}

// Each job keeps its own link 0 lines in their order and spelling, a CRLF file is written
// with LF line ends, and the text reads back as the same jobs.
TEST(GJFMultiEditor, KeepsEachJobsLinkZeroLinesAndWritesLfLineEnds) {
  gjf::GJFMultiEditor multi(gjf::GJFParser::parse_string_multi(
      "%NoSave\r\n%Chk=a.chk\r\n#p opt\r\n\r\none\r\n\r\n0 1\r\nH 0 0 0\r\n\r\n"
      "--link1--\r\n%Mem=1GB\r\n%OldChk=a.chk\r\n%chk=b.chk\r\n#p freq geom=check\r\n\r\n"
      "two\r\n\r\n0 1\r\n\r\n"));
  multi.job(1).set_mem("2GB");
  const std::string text = multi.to_gjf_string();
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.substr(0, text.find('#')), "%NoSave\n%Chk=a.chk\n");
  EXPECT_NE(text.find("\n\n--Link1--\n%Mem=2GB\n%OldChk=a.chk\n%chk=b.chk\n#p freq"),
            std::string::npos);
  const gjf::GJFMultiData again = gjf::GJFParser::parse_string_multi(text);
  ASSERT_EQ(again.job_count(), 2u);
  EXPECT_EQ(again.jobs[0].title, "one");
  EXPECT_EQ(again.jobs[1].control.link0_order,
            (std::vector<std::string>{"%Mem=2GB", "%OldChk=a.chk", "%chk=b.chk"}));
}

TEST(GJFMultiEditor, MultiDataIsACopy) {
  gjf::GJFMultiEditor multi(make_multi({"a"}));
  gjf::GJFMultiData data = multi.get_multi_data();
  data.jobs[0].title = "changed";
  data.jobs.push_back(make_job("extra"));
  EXPECT_EQ(titles_of(multi), (std::vector<std::string>{"a"}));
}

TEST(GJFMultiEditor, SavesAllJobsToAFile) {
  vorm_test::TempDir dir;
  const std::string path = dir.file("jobs.gjf");
  vorm_test::writeFile(path, "a much longer earlier content that must disappear completely\n");
  const gjf::GJFMultiEditor multi(make_multi({"a", "b"}));
  multi.save_to_file(path);
  EXPECT_EQ(vorm_test::readFile(path), multi.to_gjf_string());
}

TEST(GJFMultiEditor, ReportsFilesItCannotCreateOrWrite) {
  vorm_test::TempDir dir;
  const gjf::GJFMultiEditor multi(make_multi({"a", "b"}));

  const std::string missing_dir = dir.file("no/such/dir.gjf");
  EXPECT_THAT([&] { multi.save_to_file(missing_dir); },
              ThrowsMessage<gjf::GJFParseException>(
                  StrEq("GJF Parse Error: Cannot create file: " + missing_dir)));

  // A device that accepts the open but refuses every byte: the failure must not pass as
  // success.
  EXPECT_THAT([&] { multi.save_to_file("/dev/full"); },
              ThrowsMessage<gjf::GJFParseException>(
                  StrEq("GJF Parse Error: Cannot write file: /dev/full")));
}

TEST(GJFMultiEditor, RewritesParsedJobsSoTheyParseBackTheSame) {
  // Lower-case separator, one with blanks and CR, a leading separator and an empty piece:
  // the editor writes canonical separators and nothing for the empty pieces.
  const std::string input =
      "--link1--\n"
      "%chk=first.chk\n# hf/sto-3g opt\n\nfirst\n\n0 1\nO 0.0 0.0 0.1173\nH 0 0.7572 -0.4692\n\n"
      "  --LINK1--  \r\n"
      "--Link1--\n"
      "# hf/sto-3g freq geom=check guess=read\n\nsecond\n\n-1 2\n";
  const gjf::GJFMultiData parsed = gjf::GJFParser::parse_string_multi(input);
  ASSERT_EQ(parsed.job_count(), 2u);

  const gjf::GJFMultiEditor multi(parsed);
  const std::string text = multi.to_gjf_string();
  EXPECT_EQ(text.find("--link1--"), std::string::npos);
  EXPECT_NE(text.find("\n\n--Link1--\n# hf/sto-3g freq"), std::string::npos);

  const gjf::GJFMultiData again = gjf::GJFParser::parse_string_multi(text);
  ASSERT_EQ(again.job_count(), 2u);
  EXPECT_EQ(again.jobs[0].title, "first");
  EXPECT_EQ(again.jobs[0].control.checkpoint_file, "first.chk");
  ASSERT_EQ(again.jobs[0].geometry.atoms.size(), 2u);
  EXPECT_DOUBLE_EQ(again.jobs[0].geometry.atoms[1].y, 0.7572);
  EXPECT_EQ(again.jobs[1].title, "second");
  EXPECT_EQ(again.jobs[1].geometry.charge, -1);
  EXPECT_EQ(again.jobs[1].geometry.spin, 2);
  EXPECT_EQ(gjf::GJFMultiEditor(again).to_gjf_string(), text);
}
