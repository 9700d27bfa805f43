// What Conturon's exit status and files say about a run: 0 only when the final model is
// written, its own status when no commands are found, 255 for what cannot be read or
// written; the log and the syllable table appended a whole line at a time by concurrent
// runs, planted links refused, and no temporary file left by an interrupt.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/version.h"
#include "support/commands.h"
#include "support/program_runner.h"
#include "support/synthetic_utterance.h"
#include "support/temp_dir.h"
#include "support/write_failure.h"

namespace extract {
namespace {

namespace fs = std::filesystem;
using testing::ConturonPath;
using testing::Lines;
using testing::LongUtterance;
using testing::ProgramResult;
using testing::ReadText;
using testing::RunProgram;
using testing::TempDir;
using testing::Utterance;
using testing::WriteText;

// The trailing slash is needed: the tests append a bare file name such as "declarative.f0_ascii"
// to this string.
const std::string kFixtures = std::string(TEST_DATA_DIR) + "/extract/initial/";
// The arguments by position: contour file, entry, exit, error threshold, Fb, alpha. Tests that
// vary one setting keep this order, and options such as "--quiet" go in front of the file name.
const std::vector<std::string> kFullRun = {"take.f0_ascii", "0", "4", "0.0001", "auto", "2"};
// Stands in take.PAC before a run that must fail. Reading the same text back afterwards shows that
// the run neither replaced nor truncated the file.
const char kEarlierPac[] = "earlier commands\n";
// Differs from both 0 and 255, so a caller can tell a contour that yields no commands from a run
// that went wrong.
constexpr int kNoCommands = 2;

std::string ConturaPath() { return std::string(BUILD_ROOT_DIR) + "/extract/Contura"; }

// The final line, "*******total_delta %f = %f" (the fits print other total_delta lines).
bool IsFinalLine(const std::string& line) {
  double e = 0, factor = 0;
  char rest = 0;
  // The %c catches anything after the second number. "*******total_delta 0.5 = 1.0" converts two
  // fields and returns 2, while the same line with " x" behind it returns 3 and is refused. A line
  // with only five or six asterisks fails in the literal prefix and returns 0. The line must come
  // without its newline, which %c would otherwise read.
  return std::sscanf(line.c_str(), "*******total_delta %lf = %lf%c", &e, &factor, &rest) == 2;
}

// Looks at every line, not just the last, so a failed run is caught even if it prints more after
// the final line. Empty output gives false.
bool HasFinalLine(const std::string& out) {
  const std::vector<std::string> lines = Lines(out);
  return std::any_of(lines.begin(), lines.end(), IsFinalLine);
}

// Takes names starting with a dot for temporary files, in this folder only and not below it. The
// iterator already leaves out "." and "..". The order of the names is unspecified, so callers only
// test whether the list is empty.
std::vector<std::string> TemporaryFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 1 && name[0] == '.') names.push_back(name);
  }
  return names;
}

// A three-frame voiced contour: a phrase command, but no accent command.
std::string ContourWithoutAccents() {
  // One line for each of 100 frames. Only frames 40, 41 and 42 carry a frequency, here 120; the
  // others start with zeros.
  std::string text;
  for (int k = 0; k < 100; ++k)
    text += (k >= 40 && k <= 42) ? "120.000000 1.000000 10000.000000 0.900000\n"
                                 : "0.000000 0.000000 0.000000 0.400000\n";
  return text;
}

// Each case runs the program in a fresh folder with one thing wrong, then checks the status, the
// exact error text and that the earlier files survived. To add a case, spoil only one input, or
// the expected message may come from a different check.
TEST(RunStatus, FailuresAreNeverReportedAsSuccess) {
  struct Case {
    const char* name;
    std::string contour;  // empty: no contour file
    // A folder under the name take.PAC cannot be replaced by a file, whatever the user's
    // permissions. A read-only file would not do, since permission bits do not stop a run as root.
    bool pac_is_folder;
    std::vector<std::string> args;
    int status;
    std::string err;  // what standard error holds
  };
  // Read once and shared by the cases whose contour is not at fault, so that only the argument or
  // the PAC file can cause their failure.
  const std::string good = ReadText(kFixtures + "declarative.f0_ascii");
  const Case cases[] = {
      {"PAC file cannot be replaced", good, true, kFullRun, 255,
       "*** error : PAC-file open error.\n*** error : cannot write take.PAC.\n"},
      {"contour does not exist", "", false, kFullRun, 255, "take.f0_ascii does not exist!\n"},
      {"no accent command", ContourWithoutAccents(), false, kFullRun, kNoCommands, ""},
      {"Fb not a number",
       good,
       false,
       {"take.f0_ascii", "0", "4", "0.0001", "xyz", "2"},
       255,
       "*** error : Fb must be auto or a number of Hz above 0, not 'xyz'.\n"},
      {"Fb 0",
       good,
       false,
       {"take.f0_ascii", "0", "4", "0.0001", "0", "2"},
       255,
       "*** error : Fb must be auto or a number of Hz above 0, not '0'.\n"},
      {"Fb negative",
       good,
       false,
       {"take.f0_ascii", "0", "4", "0.0001", "-90", "2"},
       255,
       "*** error : Fb must be auto or a number of Hz above 0, not '-90'.\n"},
      {"Fb with a unit",
       good,
       false,
       {"take.f0_ascii", "0", "4", "0.0001", "90Hz", "2"},
       255,
       "*** error : Fb must be auto or a number of Hz above 0, not '90Hz'.\n"},
      {"Fb infinite",
       good,
       false,
       {"take.f0_ascii", "0", "4", "0.0001", "inf", "2"},
       255,
       "*** error : Fb must be auto or a number of Hz above 0, not 'inf'.\n"},
      {"alpha 0",
       good,
       false,
       {"take.f0_ascii", "0", "4", "0.0001", "auto", "0"},
       255,
       "*** error : alpha must be a number of 1/s above 0, not '0'.\n"},
      {"error threshold not a number",
       good,
       false,
       {"take.f0_ascii", "0", "4", "small", "auto", "2"},
       255,
       "*** error : error must be a number, not 'small'.\n"},
      {"entry not a number",
       good,
       false,
       {"take.f0_ascii", "two", "4", "0.0001", "auto", "2"},
       255,
       "*** error : entry must be an integer, not 'two'.\n"},
      {"exit a fraction",
       good,
       false,
       {"take.f0_ascii", "0", "3.5", "0.0001", "auto", "2"},
       255,
       "*** error : exit must be an integer, not '3.5'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.contour.empty()) WriteText(dir.File("take.f0_ascii"), c.contour);
    if (c.pac_is_folder)
      fs::create_directory(dir.File("take.PAC"));
    else
      WriteText(dir.File("take.PAC"), kEarlierPac);
    const ProgramResult r = RunProgram(ConturonPath(), c.args, dir.path());
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // Compares the whole of standard error, so an extra or repeated message fails too. The case
    // without accent commands expects silence here: only its status tells what happened.
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(HasFinalLine(r.out)) << r.out;
    // In the folder case there is no text to compare, as take.PAC is a directory.
    if (!c.pac_is_folder) {
      EXPECT_EQ(ReadText(dir.File("take.PAC")), kEarlierPac);
    }
    EXPECT_EQ(ReadText(dir.File("take.4.txt")), "") << "the table stays empty";
    // The empty vector is spelled out with its type because the macro cannot deduce one from bare
    // braces. On failure the names of the files left behind are printed.
    EXPECT_EQ(TemporaryFiles(dir.path()), std::vector<std::string>{});
  }
}

// The same contour and the same status from both programs and the earlier build.
TEST(RunStatus, NoPhraseOrAccentCommandHasItsOwnStatusInEveryProgram) {
  for (const std::string& program : {ConturonPath(), ConturaPath(), ConturonPath() + "-earlier"}) {
    SCOPED_TRACE(program);
    TempDir dir;
    WriteText(dir.File("take.f0_ascii"), ContourWithoutAccents());
    const ProgramResult r = RunProgram(program, kFullRun, dir.path());
    EXPECT_EQ(r.status, kNoCommands) << r.out << r.err;
    // No PAC file was put there beforehand, so this checks that none is created. The case table
    // above covers the other half, an existing file that must be kept.
    EXPECT_FALSE(fs::exists(dir.File("take.PAC"))) << "no unfitted commands are left";
  }
}

TEST(RunStatus, AutoAnywhereInFbStaysAutoAndBlanksAroundNumbersPass) {
  // "0auto" starts like a number but still counts as auto, unlike "90Hz", which is refused. The
  // second set puts blanks before or after entry, exit and alpha, writes the threshold with an
  // exponent and gives Fb as a plain number.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"take.f0_ascii", "0", "4", "0.0001", "0auto", "2"},
                                             {"take.f0_ascii", " 0", "4 ", "1e-4", "90.5", " 2"}}) {
    SCOPED_TRACE(args[4]);
    TempDir dir;
    fs::copy_file(kFixtures + "declarative.f0_ascii", dir.File("take.f0_ascii"));
    const ProgramResult r = RunProgram(ConturonPath(), args, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(HasFinalLine(r.out));
  }
}

// The log takes the run's lines up to a size limit, the table and PAC file fit below it.
TEST(RunStatus, LogThatCannotBeWrittenFailsTheRun) {
  TempDir dir;
  fs::copy_file(kFixtures + "declarative.f0_ascii", dir.File("take.f0_ascii"));
  constexpr std::size_t kLimit = 200000;
  // Makes the log 200000 + 1 = 200001 bytes long, already past the limit, so there is no room for
  // even one appended byte. This must happen before the limit is set, or this write would hit it
  // as well.
  WriteText(dir.File("interpolation.txt"), std::string(kLimit, 'x') + "\n");
  ProgramResult r;
  {
    test_support::FileSizeLimit limit(kLimit);
    // Without a limit in force the run could append normally, and the checks below would fail for
    // a misleading reason.
    ASSERT_TRUE(limit.Active());
    r = RunProgram(ConturonPath(), kFullRun, dir.path());
  }
  EXPECT_EQ(r.status, 255) << r.out;
  EXPECT_EQ(r.err, "*** error : cannot write interpolation.txt.\n");
  EXPECT_FALSE(HasFinalLine(r.out)) << r.out;
}

TEST(RunStatus, QuietRunPrintsTheFinalLineOnly) {
  TempDir dir;
  fs::copy_file(kFixtures + "declarative.f0_ascii", dir.File("take.f0_ascii"));
  std::vector<std::string> args = kFullRun;
  // Both runs share the folder and the input. The comparison below therefore also relies on the
  // second run giving the same final numbers although the first one's files are already there.
  const ProgramResult loud = RunProgram(ConturonPath(), args, dir.path());
  args.insert(args.begin(), "--quiet");
  const ProgramResult quiet = RunProgram(ConturonPath(), args, dir.path());
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  // Guards the call of back() against an empty list, and makes sure that there were other lines
  // for the quiet run to leave out.
  ASSERT_GT(Lines(loud.out).size(), 1u);
  EXPECT_EQ(quiet.out, Lines(loud.out).back() + "\n");
}

// "--" ends the options: a file name may start with "--" then.
TEST(RunStatus, DoubleDashEndsTheOptions) {
  TempDir dir;
  fs::copy_file(kFixtures + "declarative.f0_ascii", dir.File("--take.f0_ascii"));
  // "--quiet" comes before the "--" and still acts as an option, while "--take.f0_ascii" after it
  // is a file name. The PAC file keeps the leading dashes of that name.
  const ProgramResult r =
      RunProgram(ConturonPath(),
                 {"--quiet", "--", "--take.f0_ascii", "0", "4", "0.0001", "auto", "2"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(dir.File("--take.PAC")));
}

TEST(RunStatus, HelpAndVersion) {
  struct Case {
    std::string program, name;
  };
  for (const Case& c : {Case{ConturonPath(), "Conturon"}, Case{ConturaPath(), "Contura"},
                        Case{ConturonPath() + "-earlier", "Conturon-earlier"}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const ProgramResult help = RunProgram(c.program, {"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // help text begins with the usage line.
    EXPECT_EQ(help.out.rfind("Usage: " + c.name + " [OPTION]... filename entry exit", 0), 0u)
        << help.out;
    EXPECT_NE(help.out.find("\nExit status:\n"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const ProgramResult version = RunProgram(c.program, {"--version"}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, c.name + " (Pitchwright) " + base::ProjectVersion() + "\n");
    // Asking for help or the version must not start a log in the user's folder.
    EXPECT_FALSE(fs::exists(dir.File("interpolation.txt")));
  }
}

// A link planted under the log's or the table's name is refused; its target stays.
TEST(RunStatus, PlantedLinksAreRefused) {
  struct Case {
    const char* link;
    std::vector<std::string> args;
    std::string err;
  };
  // The syllable table comes into play only with the extra label argument, so its case needs this
  // longer list. The log's case does without it.
  std::vector<std::string> labelled = kFullRun;
  labelled.push_back("lab");
  const Case cases[] = {
      {"interpolation.txt", kFullRun,
       "*** error : interpolation.txt is a symbolic link; no log is appended to it.\n"},
      {"syl_data.dat", labelled,
       "*** error : syl_data.dat is a symbolic link; no table is appended to it.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    TempDir dir, other;
    const Utterance u;
    WriteText(dir.File("take.f0_ascii"), u.F0Ascii());
    WriteText(dir.File("take.lab"),
              "separator ;\nfields 1\n#\n0.300000 26 #\n0.800000 26 ka1\n1.300000 26 ta\n"
              "4.000000 26 #\n");
    // The target lies in a second folder, so the link leads out of the one the program works in.
    const std::string target = other.Write("private.txt", "private\n");
    fs::create_symlink(target, dir.File(c.link));
    const ProgramResult r = RunProgram(ConturonPath(), c.args, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(HasFinalLine(r.out));
    EXPECT_EQ(ReadText(target), "private\n");
  }
}

// Eight runs at once in one folder: the shared log holds every line of every run whole,
// as each run writes them alone; the same for the syllable table.
TEST(RunStatus, ConcurrentRunsNeverSpliceLines) {
  constexpr int kRuns = 8;
  const Utterance u = LongUtterance(20);
  const std::string labels =
      "separator ;\nfields 1\n#\n0.300000 26 #\n0.800000 26 ka1\n1.300000 26 ta\n"
      "2.400000 26 mo3\n5.000000 26 ri\n9.000000 26 su\n20.000000 26 #\n";
  // Each run has its own base name, t0 to t7, so that only the log and the syllable table are
  // shared between them.
  auto args_of = [](int i) {
    return std::vector<std::string>{
        "t" + std::to_string(i) + ".f0_ascii", "0", "4", "0.0001", "auto", "2", "lab"};
  };
  // Each run alone.
  std::map<std::string, int> want_log, want_table;
  for (int i = 0; i < kRuns; ++i) {
    TempDir alone;
    WriteText(alone.File("t" + std::to_string(i) + ".f0_ascii"), u.F0Ascii());
    WriteText(alone.File("t" + std::to_string(i) + ".lab"), labels);
    ASSERT_EQ(RunProgram(ConturonPath(), args_of(i), alone.path()).status, 0);
    for (const std::string& line : Lines(ReadText(alone.File("interpolation.txt"))))
      ++want_log[line];
    for (const std::string& line : Lines(ReadText(alone.File("syl_data.dat")))) ++want_table[line];
  }
  // Keeps the table comparison at the end from passing on two empty or nearly empty tables.
  ASSERT_GT(want_table.size(), 1u);
  // All at once.
  TempDir shared;
  for (int i = 0; i < kRuns; ++i) {
    WriteText(shared.File("t" + std::to_string(i) + ".f0_ascii"), u.F0Ascii());
    WriteText(shared.File("t" + std::to_string(i) + ".lab"), labels);
  }
  // Sized before the threads start: each thread writes only its own element and the vector never
  // reallocates, so no lock is needed.
  std::vector<ProgramResult> results(kRuns);
  std::vector<std::thread> threads;
  // The index is captured by value because the loop changes it while earlier threads are still
  // running. Everything captured by reference outlives the threads, which are joined below.
  for (int i = 0; i < kRuns; ++i)
    threads.emplace_back(
        [&, i] { results[i] = RunProgram(ConturonPath(), args_of(i), shared.path()); });
  // The results may be read only after this. A thread destroyed without being joined would end the
  // whole test program.
  for (std::thread& t : threads) t.join();
  for (const ProgramResult& r : results) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(HasFinalLine(r.out));
  }
  std::map<std::string, int> got_log, got_table;
  for (const std::string& line : Lines(ReadText(shared.File("interpolation.txt")))) ++got_log[line];
  for (const std::string& line : Lines(ReadText(shared.File("syl_data.dat")))) ++got_table[line];
  EXPECT_EQ(got_log, want_log);
  EXPECT_EQ(got_table, want_table);
}

// SIGINT and SIGTERM in the middle of a long run: no temporary file stays, and the run
// ends by the signal.
TEST(RunStatus, InterruptLeavesNoTemporaryFiles) {
  // Made long so that the run is still busy when the signal arrives; the check on how it ended
  // fails if it was not.
  const std::string contour = LongUtterance(600).F0Ascii();
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    WriteText(dir.File("take.f0_ascii"), contour);
    // Both strings are built before the fork, so the child allocates no memory for them between
    // fork and exec.
    const std::string program = ConturonPath();
    const std::string folder = dir.path().string();
    // Forks directly because the test needs the process id to send a signal in the middle of the
    // run.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      // Uses _exit rather than exit, so the child neither runs the test program's exit handlers
      // nor flushes its copied output buffers a second time.
      if (chdir(folder.c_str()) != 0) _exit(127);
      // The signal mask and ignored signals are inherited through exec. If the test itself was
      // started with SIGINT blocked or ignored, the program would otherwise never be interrupted,
      // so both are reset here.
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      signal(SIGINT, SIG_DFL);
      signal(SIGTERM, SIG_DFL);
      // The path is given twice, first as the file to run and then as argv[0]. The cast gives the
      // end of the variadic list a true pointer type. A successful call does not return, so the
      // line after it is reached only on failure.
      execl(program.c_str(), program.c_str(), "take.f0_ascii", "0", "4", "0.0001", "auto", "2",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // The table's temporary file exists from the start of the run to its end.
    bool seen = false;
    // Polls at least 20000 * 0.5 ms = 10 s before giving up. Waiting for the file matters: a
    // signal sent before it exists would let the final check pass without any cleanup having been
    // needed.
    for (int i = 0; i < 20000 && !seen; ++i) {
      seen = !TemporaryFiles(dir.path()).empty();
      if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(seen);
    kill(pid, sig);
    int wstatus = 0;
    // Waits for the process to be gone before the folder is inspected, as it may still be removing
    // its file when kill returns.
    ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
    // A program that cleans up and then exits with a status of its own, even 130, fails here. It
    // has to die from the signal itself, so that a calling shell sees the interrupt.
    ASSERT_TRUE(WIFSIGNALED(wstatus)) << "the run ended before the signal";
    EXPECT_EQ(WTERMSIG(wstatus), sig);
    EXPECT_EQ(TemporaryFiles(dir.path()), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace extract
