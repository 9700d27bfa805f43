// The batch command scripts/conturon-batch: runs through GNU parallel, locally, with
// ":" as the host list and over ssh to a private ssh server on this machine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/capture.h"
#include "support/program_runner.h"
#include "support/ssh_server.h"
#include "support/temp_dir.h"

namespace extract {
namespace {

namespace fs = std::filesystem;
using testing::ConturonPath;
using ::testing::HasSubstr;
using testing::ProgramResult;
using testing::ReadText;
using testing::RunProgram;
using testing::SshServer;
using testing::TempDir;
using testing::WriteText;

const std::string kScripts = std::string(PROJECT_SOURCE_DIR) + "/scripts";
const std::string kBatch = kScripts + "/conturon-batch";
const std::string kFilter = std::string(PROJECT_SOURCE_DIR) + "/extract/accent1Hz.fir";

// Labels in the format tierconv writes, for a contour of 3 s.
const std::string kLabels =
    "separator ;\nfields 1\n#\n0.300000 26 #\n0.700000 26 ka1\n1.100000 26 ta\n"
    "1.500000 26 mo3\n1.900000 26 ri\n2.400000 26 su\n2.700000 26 #\n";

// Writes random 3 s contours OUT.f0_ascii made from known commands, one per name.
void MakeContours(const std::string& folder, const std::vector<std::string>& names) {
  std::string code =
      "import sys\nsys.path.insert(0, sys.argv[1])\nimport synth_contour\n"
      "for i, n in enumerate(sys.argv[3:]):\n"
      "    synth_contour.main([sys.argv[2] + '/' + n, '--random', '3', '--seed', str(i + 1)])\n";
  std::vector<std::string> args = {"-c", code, kScripts, folder};
  args.insert(args.end(), names.begin(), names.end());
  ASSERT_EQ(RunProgram("/usr/bin/python3", args, folder).status, 0);
}

// Runs the batch in folder cwd in the default mode (the runs by hand below are default
// runs); env holds NAME=value settings.
ProgramResult RunBatch(std::vector<std::string> args, const std::string& cwd,
                       const std::vector<std::string>& env = {}) {
  std::vector<std::string> all = env;
  all.insert(all.end(), {"python3", kBatch, "--conturon", ConturonPath(), "--mode", "default"});
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram("/usr/bin/env", all, cwd);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One row of the summary: status, phrases, accents, error, the rest (the last line).
struct Row {
  std::string status, phrases, accents, error, note;
};

// The summary rows by file, in the order printed.
std::vector<std::pair<std::string, Row>> Summary(const std::string& out,
                                                 const std::vector<std::string>& files) {
  std::vector<std::pair<std::string, Row>> rows;
  for (const std::string& line : Lines(out)) {
    for (const std::string& f : files) {
      if (line.rfind(f + " ", 0) != 0) continue;
      std::istringstream in(line.substr(f.size()));
      Row r;
      in >> r.status >> r.phrases >> r.accents >> r.error >> std::ws;
      std::getline(in, r.note);
      rows.emplace_back(f, r);
    }
  }
  return rows;
}

// Line `n` (from 1) of a file.
std::string LineOf(const std::string& path, std::size_t n) {
  const std::vector<std::string> lines = Lines(ReadText(path));
  return n <= lines.size() ? lines[n - 1] : "";
}

// Conturon run by hand on folder/stem.f0_ascii in a folder of its own: the files it writes.
std::map<std::string, std::string> RunByHand(const std::string& folder, const std::string& stem,
                                             bool labels) {
  TempDir d;
  fs::copy_file(folder + "/" + stem + ".f0_ascii", d.File(stem + ".f0_ascii"));
  fs::copy_file(kFilter, d.File("accent1Hz.fir"));
  std::vector<std::string> args = {stem + ".f0_ascii", "0", "4", "0.0001", "auto", "2"};
  if (labels) {
    fs::copy_file(folder + "/" + stem + ".lab", d.File(stem + ".lab"));
    args.push_back("lab");
  }
  EXPECT_EQ(RunProgram(ConturonPath(), args, d.path().string()).status, 0);
  std::map<std::string, std::string> files;
  for (const char* name : {".PAC", ".4.txt"}) files[name] = ReadText(d.File(stem + name));
  files["interpolation.txt"] = ReadText(d.File("interpolation.txt"));
  files["syl_data.dat"] = ReadText(d.File("syl_data.dat"));
  return files;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  return names;
}

// A corpus of 34 contours, some with odd names, three with labels, one that Conturon
// refuses: the batch over its folder leaves every result a run by hand would leave.
TEST(Batch, RunsAFolderAndKeepsEveryResult) {
  TempDir top, work;
  const std::string corpus = top.File("my corpus");
  fs::create_directory(corpus);
  std::vector<std::string> stems;
  for (int i = 0; i < 30; ++i) stems.push_back("u" + std::to_string(10 + i));
  for (const char* odd : {"take one", "it's $x;(y) `z`", "-dash", "\xc3\xbcn\xc3\xaf"})
    stems.push_back(odd);
  MakeContours(corpus, stems);
  const std::vector<std::string> labelled = {"take one", "u12", "u33"};
  for (const std::string& s : labelled) WriteText(corpus + "/" + s + ".lab", kLabels);
  WriteText(corpus + "/broken.f0_ascii", "0 0 0 0\n120 1 10000 0.9\n120 1 10000 0.9\n");
  WriteText(corpus + "/broken.PAC", "an earlier result\n");
  const std::string table = top.File("syl_data.dat");

  const ProgramResult r = RunBatch({"-l", "lab", "--table", table, corpus}, work.path().string());
  EXPECT_EQ(r.status, 1) << r.out << r.err;

  // The summary lists the files in name order, the failure with its status and message.
  std::vector<std::string> files = {corpus + "/broken.f0_ascii"};
  for (const std::string& s : stems) files.push_back(corpus + "/" + s + ".f0_ascii");
  std::sort(files.begin(), files.end());
  const auto rows = Summary(r.out, files);
  ASSERT_EQ(rows.size(), files.size()) << r.out;
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(rows[i].first, files[i]);
  EXPECT_THAT(r.out, HasSubstr("35 files: 3 done, 0 skipped, 32 failed\n"));
  for (const auto& [file, row] : rows) {
    const std::string base = file.substr(0, file.size() - 9);
    const std::string stem = fs::path(base).filename();
    if (stem == "broken") {
      EXPECT_EQ(row.status, "255");
      EXPECT_EQ(row.note, "*** error : broken.f0_ascii has no stretch of three voiced frames.");
      EXPECT_EQ(ReadText(base + ".PAC"), "an earlier result\n");
      EXPECT_THAT(ReadText(base + ".console.txt"), HasSubstr("no stretch of three voiced"));
      EXPECT_TRUE(fs::exists(base + ".interpolation.txt"));
      continue;
    }
    EXPECT_EQ(row.status, "0") << file;
    if (std::find(labelled.begin(), labelled.end(), stem) == labelled.end()) {
      EXPECT_EQ(row.note, "label file " + base + ".lab is missing");
      EXPECT_FALSE(fs::exists(base + ".PAC")) << file;
      continue;
    }
    EXPECT_EQ(row.phrases, LineOf(base + ".PAC", 8)) << file;
    EXPECT_EQ(row.accents, LineOf(base + ".PAC", 9)) << file;
    EXPECT_EQ(LineOf(base + ".PAC", 1), stem);
    EXPECT_EQ(Lines(ReadText(base + ".4.txt")).size(), 300u) << file;
    // Each log holds its own run only.
    const std::string log = ReadText(base + ".interpolation.txt");
    EXPECT_EQ(log.rfind("Opening " + stem + ".4.txt\n", 0), 0u) << file;
    EXPECT_THAT(log, HasSubstr("*******total_delta " + row.error + " = "));
    int openings = 0;
    for (const std::string& line : Lines(log)) {
      if (line.rfind("Opening ", 0) != 0) continue;
      ++openings;
      EXPECT_EQ(line.rfind("Opening " + stem + ".", 0), 0u) << line;
    }
    EXPECT_EQ(openings, 4) << file;  // the table, the contour, the labels, the words
    // Files without labels have an empty table.
    const bool has_labels = std::find(labelled.begin(), labelled.end(), stem) != labelled.end();
    EXPECT_EQ(ReadText(base + ".syl_data.dat").empty(), !has_labels) << file;
  }
  // Nothing in the working folder, no temporary files beside the results.
  EXPECT_EQ(Names(work.path()).size(), 0u);
  for (const std::string& n : Names(corpus)) EXPECT_NE(n[0], '.') << n;

  // The results are those of runs by hand; the merged table holds the labelled files'
  // tables in file order, named by their paths.
  std::string merged;
  for (const std::string& stem :
       {std::string("take one"), std::string("u12"), std::string("u33")}) {
    const auto hand = RunByHand(corpus, stem, true);
    EXPECT_EQ(ReadText(corpus + "/" + stem + ".PAC"), hand.at(".PAC")) << stem;
    EXPECT_EQ(ReadText(corpus + "/" + stem + ".4.txt"), hand.at(".4.txt")) << stem;
    EXPECT_EQ(ReadText(corpus + "/" + stem + ".interpolation.txt"), hand.at("interpolation.txt"));
    EXPECT_EQ(ReadText(corpus + "/" + stem + ".syl_data.dat"), hand.at("syl_data.dat"));
    ASSERT_FALSE(hand.at("syl_data.dat").empty()) << stem;
    for (const std::string& line : Lines(hand.at("syl_data.dat"))) {
      ASSERT_EQ(line.rfind(stem + "\t", 0), 0u) << line;
      merged += corpus + "/" + line + "\n";
    }
  }
  EXPECT_EQ(ReadText(table), merged);
}

// --resume skips files whose PAC file is newer than their contour; failed ones run again.
TEST(Batch, ResumeRunsOnlyWhatIsNotDone) {
  TempDir d;
  MakeContours(d.path().string(), {"a", "b", "c"});
  WriteText(d.File("bad.f0_ascii"), "");
  const std::vector<std::string> files = {"a.f0_ascii", "b.f0_ascii", "c.f0_ascii", "bad.f0_ascii"};
  std::vector<std::string> args = files;
  ProgramResult r = RunBatch(args, d.path().string());
  ASSERT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("4 files: 3 done, 0 skipped, 1 failed\n"));

  // b's contour changed after its run.
  const auto a_time = fs::last_write_time(d.File("a.PAC"));
  fs::last_write_time(d.File("b.PAC"),
                      fs::last_write_time(d.File("b.f0_ascii")) - std::chrono::seconds(5));
  args.insert(args.begin(), "--resume");
  r = RunBatch(args, d.path().string());
  EXPECT_EQ(r.status, 1);
  const auto rows = Summary(r.out, files);
  ASSERT_EQ(rows.size(), 4u) << r.out;
  EXPECT_EQ(rows[0].second.status, "skipped");
  EXPECT_EQ(rows[1].second.status, "0");
  EXPECT_EQ(rows[2].second.status, "skipped");
  EXPECT_EQ(rows[3].second.status, "255");
  // A skipped file shows the counts and the final error of its earlier run.
  EXPECT_EQ(rows[0].second.phrases, LineOf(d.File("a.PAC"), 8));
  EXPECT_NE(rows[0].second.error, "-");
  EXPECT_EQ(fs::last_write_time(d.File("a.PAC")), a_time);
  EXPECT_THAT(r.out, HasSubstr("4 files: 1 done, 2 skipped, 1 failed\n"));

  // Everything done: nothing runs, the exit status is 0.
  r = RunBatch({"--resume", "a.f0_ascii", "b.f0_ascii", "c.f0_ascii"}, d.path().string());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr("3 files: 0 done, 3 skipped, 0 failed\n"));
}

// The batch does not wait for its files to reach the disk: a PAC file that a crash left
// empty or cut short, though newer than its contour, runs again on --resume.
TEST(Batch, ResumeRunsAgainAPacFileCutShort) {
  TempDir d;
  MakeContours(d.path().string(), {"a", "b", "c", "d"});
  const std::vector<std::string> files = {"a.f0_ascii", "b.f0_ascii", "c.f0_ascii", "d.f0_ascii"};
  ProgramResult r = RunBatch(files, d.path().string());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::map<std::string, std::string> whole;
  for (const char* stem : {"b", "c", "d"})
    whole[stem] = ReadText(d.File(std::string(stem) + ".PAC"));
  WriteText(d.File("b.PAC"), "");
  WriteText(d.File("c.PAC"), whole["c"].substr(0, whole["c"].size() / 2));  // in its commands
  WriteText(d.File("d.PAC"), whole["d"].substr(0, whole["d"].size() - 1));  // no last line end
  std::vector<std::string> args = files;
  args.insert(args.begin(), "--resume");
  r = RunBatch(args, d.path().string());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto rows = Summary(r.out, files);
  ASSERT_EQ(rows.size(), 4u) << r.out;
  EXPECT_EQ(rows[0].second.status, "skipped");
  for (const auto& [stem, text] : whole) {
    SCOPED_TRACE(stem);
    EXPECT_EQ(ReadText(d.File(stem + ".PAC")), text);
  }
  EXPECT_THAT(r.out, HasSubstr("4 files: 3 done, 1 skipped, 0 failed\n"));
}

// One worker runs file after file: the error output of each is its own, not written after
// a gap the size of the one before it.
TEST(Batch, EachFileKeepsItsOwnErrorOutput) {
  TempDir d;
  const std::vector<std::string> files = {"a.f0_ascii", "b.f0_ascii", "c.f0_ascii"};
  for (const std::string& f : files) WriteText(d.File(f), "");
  const ProgramResult r =
      RunBatch({"-j", "1", "a.f0_ascii", "b.f0_ascii", "c.f0_ascii"}, d.path().string());
  ASSERT_EQ(r.status, 1) << r.out << r.err;
  const auto rows = Summary(r.out, files);
  ASSERT_EQ(rows.size(), 3u) << r.out;
  for (const auto& [file, row] : rows) {
    SCOPED_TRACE(file);
    EXPECT_EQ(row.note, "*** error : " + file + " has no stretch of three voiced frames.");
    const std::string console = ReadText(d.File(file.substr(0, 1) + ".console.txt"));
    EXPECT_EQ(console.find('\0'), std::string::npos);
    EXPECT_NE(console.find("*** error : " + file), std::string::npos);
  }
}

// The workers run the extraction of all their files in one Conturon (--serve); a build
// that does not know --serve (it prints its usage) runs each file by itself instead.
TEST(Batch, AnExtractionThatDoesNotServeRunsEachFileItself) {
  TempDir d;
  MakeContours(d.path().string(), {"a", "b", "c"});
  ASSERT_EQ(
      RunBatch({"-j", "1", "a.f0_ascii", "b.f0_ascii", "c.f0_ascii"}, d.path().string()).status, 0);
  std::map<std::string, std::string> served;
  for (const char* stem : {"a", "b", "c"})
    served[stem] = ReadText(d.File(std::string(stem) + ".PAC"));
  const std::string older = d.File("older");
  WriteText(older,
            "#!/bin/sh\n"
            "if [ \"$1\" = --serve ]; then echo 'Unknown option --serve'; exit 255; fi\n"
            "exec \"" +
                ConturonPath() + "\" \"$@\"\n");
  fs::permissions(older, fs::perms::owner_all);
  const ProgramResult r = RunBatch({"-j", "1", "--conturon", older, "--filter", kFilter,
                                    "a.f0_ascii", "b.f0_ascii", "c.f0_ascii"},
                                   d.path().string());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("3 files: 3 done, 0 skipped, 0 failed\n"));
  for (const auto& [stem, pac] : served) {
    SCOPED_TRACE(stem);
    EXPECT_EQ(ReadText(d.File(stem + ".PAC")), pac);
  }
}

TEST(Batch, UsageErrors) {
  TempDir d;
  MakeContours(d.path().string(), {"a"});
  const std::vector<std::vector<std::string>> cases = {
      {},                                          // no files
      {d.path().string() + "/none"},               // an empty folder
      {"--resume", "--entry", "3", "a.f0_ascii"},  // resume needs full runs
      {"--filter", "/nonexistent", "a.f0_ascii"},  // no filter file
      {"-l", "../lab", "a.f0_ascii"},              // a path as the label extension
  };
  fs::create_directory(d.File("none"));
  for (const auto& c : cases) {
    const ProgramResult r = RunBatch(c, d.path().string());
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(c) << r.out << r.err;
    EXPECT_THAT(r.err, HasSubstr("conturon-batch: error: "));
  }
  EXPECT_FALSE(fs::exists(d.File("a.PAC")));
}

// Contours whose names Conturon would take for options run as any other; their PAC
// files are those of a run by hand with "./" in front of the name.
TEST(Batch, NamesThatLookLikeOptionsRun) {
  TempDir top, work;
  const std::string corpus = top.File("corpus");
  fs::create_directory(corpus);
  const std::vector<std::string> stems = {"--x", "--refined", "-y"};
  MakeContours(corpus, stems);
  const ProgramResult r = RunBatch({corpus}, work.path().string());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("3 files: 3 done, 0 skipped, 0 failed\n"));
  for (const std::string& stem : stems) {
    SCOPED_TRACE(stem);
    const std::string base = corpus + "/" + stem;
    const bool prefixed = stem.rfind("--", 0) == 0;
    EXPECT_EQ(LineOf(base + ".PAC", 1), prefixed ? "./" + stem : stem);
    TempDir hand;
    fs::copy_file(base + ".f0_ascii", hand.File(stem + ".f0_ascii"));
    fs::copy_file(kFilter, hand.File("accent1Hz.fir"));
    const std::string arg = (prefixed ? "./" : "") + stem + ".f0_ascii";
    ASSERT_EQ(
        RunProgram(ConturonPath(), {arg, "0", "4", "0.0001", "auto", "2"}, hand.path().string())
            .status,
        0);
    EXPECT_EQ(ReadText(base + ".PAC"), ReadText(hand.File(stem + ".PAC")));
  }
}

// A name with a line break would split line 1 of its PAC file: the batch names every
// such file and runs nothing.
TEST(Batch, NamesWithALineBreakAreRefusedBeforeAnyRun) {
  TempDir top, work;
  const std::string corpus = top.File("corpus");
  fs::create_directory(corpus);
  MakeContours(corpus, {"fine", "a\nb", "c\rd",
                        "e\xe2\x80\xa8"
                        "f"});
  const ProgramResult r = RunBatch({corpus}, work.path().string());
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  for (const char* shown : {"a\\x0ab", "c\\x0dd", "e\\u2028f"}) {
    EXPECT_THAT(r.err, HasSubstr("conturon-batch: " + corpus + "/" + shown +
                                 ".f0_ascii: the file name holds a line break, which would "
                                 "split the first line of its PAC file; rename it\n"));
  }
  EXPECT_THAT(r.err, HasSubstr("conturon-batch: error: 3 file name(s) with a line break; "
                               "nothing was run\n"));
  EXPECT_FALSE(fs::exists(corpus + "/fine.PAC"));
  EXPECT_FALSE(fs::exists(corpus + "/fine.console.txt"));
}

// The same transfers as for other machines, with ":" (this machine) as the host list and
// a list file with a name that looks like an option.
TEST(Batch, SshloginColonRunsHere) {
  TempDir d;
  MakeContours(d.path().string(), {"x y", "-z"});
  WriteText(d.File("list"), "x y.f0_ascii\n./-z.f0_ascii\n");
  const ProgramResult r = RunBatch({"-S", ":", "-j", "2", "--from", "list"}, d.path().string());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("2 files: 2 done, 0 skipped, 0 failed\n"));
  EXPECT_EQ(ReadText(d.File("x y.PAC")), RunByHand(d.path().string(), "x y", false).at(".PAC"));
  EXPECT_TRUE(fs::exists(d.File("-z.4.txt")));
}

// A later entry point: each run gets its PAC file and writes it back.
TEST(Batch, LaterEntryPointsStartFromThePacFile) {
  TempDir d;
  MakeContours(d.path().string(), {"a"});
  ASSERT_EQ(RunBatch({"a.f0_ascii"}, d.path().string()).status, 0);
  const ProgramResult r = RunBatch({"--entry", "3", "a.f0_ascii"}, d.path().string());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_THAT(ReadText(d.File("a.console.txt")), HasSubstr("input pac: "));
  EXPECT_EQ(LineOf(d.File("a.PAC"), 1), "a");
}

// --sshlogin to this machine through a private ssh server: the files go there and back
// with rsync, and nothing is left behind in the remote login folder.
TEST(Batch, RunsOnAnotherMachineOverSsh) {
  SshServer server;
  if (!server.why_not().empty()) GTEST_SKIP() << server.why_not();
  TempDir d;
  MakeContours(d.path().string(), {"r 1", "r2"});
  WriteText(d.File("r2.lab"), kLabels);
  // Other test runs may use the same login folder at the same time.
  const std::string remote_dir = ".conturon-batch-test-" + fs::path(d.path()).filename().string();
  const ProgramResult r = RunBatch({"-S", "batchhost", "-j", "2", "--remote-dir", remote_dir, "-l",
                                    "lab", "r 1.f0_ascii", "r2.f0_ascii"},
                                   d.path().string(), {"PARALLEL_SSH=" + server.ssh_command()});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("2 files: 1 done, 0 skipped, 1 failed\n"));
  const auto hand = RunByHand(d.path().string(), "r2", true);
  EXPECT_EQ(ReadText(d.File("r2.PAC")), hand.at(".PAC"));
  EXPECT_EQ(ReadText(d.File("r2.interpolation.txt")), hand.at("interpolation.txt"));
  EXPECT_EQ(ReadText(d.File("syl_data.dat")), hand.at("syl_data.dat"));
  EXPECT_FALSE(fs::exists(d.File("r 1.PAC"))) << "r 1.lab is missing";
  const char* home = getenv("HOME");
  if (home != nullptr) {
    EXPECT_FALSE(fs::exists(fs::path(home) / remote_dir));
  }
}

// A machine that cannot be reached: its files are reported as failed, nothing is lost.
TEST(Batch, AnUnreachableMachineIsReported) {
  TempDir d;
  MakeContours(d.path().string(), {"a"});
  WriteText(d.File("a.PAC"), "an earlier result\n");
  WriteText(d.File("ssh_config"),
            "Host deadhost\n  HostName 127.0.0.1\n  Port 1\n  BatchMode yes\n"
            "  StrictHostKeyChecking no\n  UserKnownHostsFile /dev/null\n");
  const ProgramResult r = RunBatch({"-S", "deadhost", "a.f0_ascii"}, d.path().string(),
                                   {"PARALLEL_SSH=ssh -F " + d.File("ssh_config")});
  EXPECT_EQ(r.status, 1);
  const auto rows = Summary(r.out, {"a.f0_ascii"});
  ASSERT_EQ(rows.size(), 1u) << r.out;
  EXPECT_EQ(rows[0].second.status, "255");
  EXPECT_EQ(rows[0].second.note, "no results came back from deadhost");
  EXPECT_EQ(ReadText(d.File("a.PAC")), "an earlier result\n");
}

}  // namespace
}  // namespace extract
