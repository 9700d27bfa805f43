// Starting outside programs: arguments and folder as given, and every way a run can go
// wrong (missing, crashing, failing, hanging) reported without hanging.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "base/process.h"
#include "praat_session.h"

namespace {

using namespace base;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Writes an executable shell script; the tests' stand-ins for outside programs.
fs::path WriteProgram(const fs::path& path, const std::string& body) {
  // The unnamed stream is destroyed at the end of this statement, which writes out and closes the
  // file. Linux refuses to run a file that is still open for writing.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  // A newly created file has no execute permission, and without it the script could not be started
  // by its path.
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

// Sets what every test needs and leaves the timeout and the output file at their defaults; tests
// that depend on a time limit set it afterwards.
ProcessRequest Request(const fs::path& program, std::vector<std::string> arguments,
                       const fs::path& dir) {
  ProcessRequest request;
  request.program = program;
  request.arguments = std::move(arguments);
  request.workingDir = dir;
  return request;
}

TEST(RunProcess, PassesArgumentsOneByOneInTheWorkingFolder) {
  test_praat::TempFolder dir;
  const fs::path program = WriteProgram(
      dir.path() / "echo-args", "pwd > args.txt; for a; do echo \"[$a]\"; done >> args.txt");
  fs::create_directory(dir.path() / "work");
  // Each argument would change if a shell came between: "a b" would split in two, ";" would end
  // the command, "$HOME" and "*" would be expanded and the empty one would vanish. The program
  // lies outside the work folder, so it must be found by its full path.
  ProcessRequest request = Request(program, {"a b", "c;d", "$HOME", "*", ""}, dir.path() / "work");
  const ProcessResult result = RunProcess(request);
  EXPECT_TRUE(result.ok()) << result.message;
  // The script writes to a relative name, so finding the file in work proves the folder as much as
  // the pwd line does.
  EXPECT_EQ(test_praat::ReadText(dir.path() / "work/args.txt"),
            (dir.path() / "work").string() + "\n[a b]\n[c;d]\n[$HOME]\n[*]\n[]\n");
}

TEST(RunProcess, ReportsEveryFailure) {
  test_praat::TempFolder dir;
  struct Case {
    const char* name;
    std::string body;  // empty: no program file
    ProcessOutcome outcome;
    std::string message;
  };
  // Exited alone does not mean success: status 3 and status 0 share that outcome, and only the
  // latter has an empty message. The "crashes" script sends the signal to itself, as $$ is the
  // shell's own process id.
  const Case cases[] = {
      {"missing", "", ProcessOutcome::NotFound,
       "The program \"" + (dir.path() / "missing").string() + "\" was not found."},
      {"fails", "exit 3", ProcessOutcome::Exited, "fails ended with status 3."},
      {"crashes", "kill -SEGV $$", ProcessOutcome::Crashed,
       "crashes ended by signal 11 (Segmentation fault)."},
      {"hangs", "sleep 60", ProcessOutcome::TimedOut,
       "hangs did not end within 0.3 s and was stopped."},
      // A program that waits for a key press reads end of file and goes on.
      {"waits-for-key", "read key; exit 0", ProcessOutcome::Exited, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path program = dir.path() / c.name;
    if (!c.body.empty()) WriteProgram(program, c.body);
    ProcessRequest request = Request(program, {}, dir.path());
    // The limit holds for all cases but is meant for "hangs" only; the other scripts have to
    // finish within it. It appears in the message as "0.3 s".
    request.timeout = 300ms;
    const ProcessResult result = RunProcess(request);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.message, c.message);
  }
}

TEST(RunProcess, AHangingProgramIsStoppedWithTheProgramsItStarted) {
  test_praat::TempFolder dir;
  const fs::path pidFile = dir.path() / "child.pid";
  // $! is the process id of the sleep in the background, and wait keeps the shell alive until the
  // timeout. The limit below must leave the shell enough time to write child.pid.
  const fs::path program =
      WriteProgram(dir.path() / "spawner", "sleep 60 & echo $! > child.pid; wait");
  ProcessRequest request = Request(program, {}, dir.path());
  request.timeout = 500ms;
  EXPECT_EQ(RunProcess(request).outcome, ProcessOutcome::TimedOut);
  // stoi stops at the line end that echo adds; it would throw if the file were empty.
  const pid_t child = std::stoi(test_praat::ReadText(pidFile));
  // The sleeping grandchild went with its process group: it is gone or a zombie that
  // waits for init (allow the kill a moment to land).
  bool gone = false;
  // At most 100 rounds of 20 ms, so a survivor fails the test after about 2 s and does not hang
  // it.
  for (int i = 0; i < 100 && !gone; ++i) {
    const std::string stat = test_praat::ReadText("/proc/" + std::to_string(child) + "/stat");
    // The stat line looks like "1234 (sleep) S 1 ...". The name may itself contain a bracket, so
    // the last one counts, and the state letter stands two places after it. With no bracket to
    // find, the process has left /proc.
    const auto close = stat.rfind(')');
    gone = close == std::string::npos || stat.substr(close + 2, 1) == "Z";
    if (!gone) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(gone);
}

// Polling never waits; Stop ends the program with the programs it started, and a program
// that ended by itself keeps its own result when Stop comes later.
TEST(StartedProcess, PollsWithoutWaitingAndStopsTheWholeGroup) {
  test_praat::TempFolder dir;
  const fs::path program =
      WriteProgram(dir.path() / "spawner", "sleep 60 & echo $! > child.pid; wait");
  ProcessRequest request = Request(program, {}, dir.path());
  // The constructor starts the program; from here on the test asks for the result with Poll,
  // whereas RunProcess returns only when the run is over.
  StartedProcess run(request);
  ASSERT_GT(run.pid(), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(run.Poll().has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  while (!fs::exists(dir.path() / "child.pid")) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(20ms);  // the pid is written, the line end may follow
  run.Stop();
  // A single Poll right after Stop must already have the result, so Stop may not return while the
  // end of the program is still open.
  const std::optional<ProcessResult> stopped = run.Poll();
  ASSERT_TRUE(stopped.has_value());
  EXPECT_EQ(stopped->outcome, ProcessOutcome::Stopped);
  EXPECT_EQ(stopped->message, "spawner was stopped before it ended.");
  EXPECT_EQ(stopped->status().kind(), ErrorKind::kCancelled);
  // Once the program has ended its process id may be given to another process, so the object no
  // longer offers it.
  EXPECT_EQ(run.pid(), -1);
  const pid_t child = std::stoi(test_praat::ReadText(dir.path() / "child.pid"));
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    const std::string stat = test_praat::ReadText("/proc/" + std::to_string(child) + "/stat");
    const auto close = stat.rfind(')');
    gone = close == std::string::npos || stat.substr(close + 2, 1) == "Z";
    if (!gone) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(gone);

  StartedProcess quick(Request(WriteProgram(dir.path() / "quick", "exit 4"), {}, dir.path()));
  std::optional<ProcessResult> ended;
  while (!(ended = quick.Poll())) std::this_thread::sleep_for(5ms);
  // Poll has already delivered the result, so this Stop has nothing to end and must not turn
  // Exited into Stopped.
  quick.Stop();
  // Poll can be asked again after the end and gives the same result each time.
  EXPECT_EQ(quick.Poll()->outcome, ProcessOutcome::Exited);
  EXPECT_EQ(quick.Poll()->exitStatus, 4);
}

TEST(RunProcess, AMissingWorkingFolderIsReported) {
  // The program itself exists, so the failure can only come from the folder, and the outcome is
  // StartFailed, not NotFound.
  ProcessRequest request = Request("/bin/true", {}, "/nonexistent/folder");
  const ProcessResult result = RunProcess(request);
  EXPECT_EQ(result.outcome, ProcessOutcome::StartFailed);
  EXPECT_NE(result.message.find("/nonexistent/folder"), std::string::npos) << result.message;
}

TEST(StartDetached, StartsInASessionOfItsOwn) {
  test_praat::TempFolder dir;
  // The equals sign in "sid=" makes ps leave out its header, so the first line is the bare session
  // id. The second line shows that the extra environment variable arrived.
  const fs::path program =
      WriteProgram(dir.path() / "sid", "ps -o sid= -p $$ > \"$1\"; echo \"$MARK\" >> \"$1\"");
  const fs::path out = dir.path() / "sid.txt";
  const DetachedStart start = StartDetached(program, {out.string()}, {"MARK=set"});
  ASSERT_GT(start.pid, 0) << start.error;
  while (!ReapIfEnded(start.pid)) std::this_thread::sleep_for(10ms);
  std::istringstream text(test_praat::ReadText(out));
  pid_t sid = 0;
  std::string mark;
  // Extraction skips the blanks that ps may put before the number.
  text >> sid >> mark;
  // The leader of a session has a process id equal to the session id; a program left in the test's
  // own session would show another number.
  EXPECT_EQ(sid, start.pid);
  EXPECT_EQ(mark, "set");
  // A failed start is reported by a negative pid, not by an exception.
  EXPECT_LT(StartDetached(dir.path() / "missing").pid, 0);
}

TEST(FindOnPath, FindsExecutablesOnly) {
  EXPECT_EQ(FindOnPath("sh").value_or("").filename(), "sh");
  EXPECT_FALSE(FindOnPath("no-such-program-here"));
  // Only bare names are searched for; a name with a slash is not joined to the folders of PATH.
  EXPECT_FALSE(FindOnPath("bin/sh"));
  EXPECT_FALSE(RunningProgramDir().empty());
}

}  // namespace
