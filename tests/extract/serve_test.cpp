// Conturon --serve: runs read from standard input leave what separate runs leave, and a
// request it cannot serve is told, never taken for a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using extract::testing::WriteText;
using test_support::ConturonPath;
using test_support::ReadAll;
using test_support::RunProgram;
using test_support::TempDir;

const std::string kExample = std::string(PROJECT_SOURCE_DIR) + "/examples/speech.f0_ascii";

// One request: the number of fields, then each field, all ended by NUL bytes.
std::string Request(const std::vector<std::string>& fields) {
  // Adding '\0' as a character puts a real NUL byte in the string. The fields "a" and "bc" become
  // 2, NUL, a, NUL, bc, NUL.
  std::string text = std::to_string(fields.size()) + '\0';
  for (const std::string& f : fields) text += f + '\0';
  return text;
}

// Maps each file name to its content, so comparing two maps finds missing, extra and differing
// files at once, whatever order the directory is listed in.
std::map<std::string, std::string> FilesOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder))
    files[e.path().filename()] = ReadAll(e.path());
  return files;
}

// Input names are relative, so a run finds its file only when it works in the right folder. The
// first and last runs share a.f0_ascii, so the last one starts in a folder that already holds
// results.
const std::vector<std::string> kRuns[] = {
    {"--no-sync", "--textgrid", "--commands-tsv", "--pitchtier", "a.f0_ascii", "0", "4", "0.0001",
     "auto", "2"},
    {"b.f0_ascii", "0", "4", "0.0001", "120", "2"},
    {"--refined", "a.f0_ascii", "0", "4", "0.0001", "auto", "2"},
};

// Does the same runs in the same order twice, as separate processes in one folder and through a
// single server in another, then compares the folders.
TEST(Serve, RunsLeaveWhatSeparateRunsLeave) {
  TempDir apart, served, io;
  for (const TempDir* d : {&apart, &served}) {
    fs::copy_file(kExample, d->File("a.f0_ascii"));
    fs::copy_file(kExample, d->File("b.f0_ascii"));
  }
  std::string requests;
  std::map<std::string, std::string> outputs;
  for (std::size_t k = 0; k < std::size(kRuns); ++k) {
    const auto run = RunProgram(ConturonPath(), kRuns[k], apart.path());
    ASSERT_EQ(run.status, 0) << run.err;
    outputs["out" + std::to_string(k)] = run.out;
    // A request starts with the folder to work in and the file for the run's output; the program
    // arguments follow. The outputs go to io, which keeps them out of the folder comparison.
    std::vector<std::string> fields = {served.path().string(), io.File("out" + std::to_string(k))};
    fields.insert(fields.end(), kRuns[k].begin(), kRuns[k].end());
    requests += Request(fields);
  }
  WriteText(io.File("requests"), requests);
  // The server starts in io, where there is no input file, so each run depends on the folder named
  // in its request.
  const auto serve = RunProgram(ConturonPath(), {"--serve"}, io.path(), io.File("requests"));
  ASSERT_EQ(serve.status, 0) << serve.err;
  EXPECT_EQ(serve.out, "0\n0\n0\n");
  EXPECT_EQ(serve.err, "");
  EXPECT_EQ(FilesOf(served.path()), FilesOf(apart.path()));
  for (const auto& [name, text] : outputs) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadAll(io.File(name)), text);
  }
}

TEST(Serve, RequestsItCannotServe) {
  TempDir d;
  fs::copy_file(kExample, d.File("a.f0_ascii"));
  const std::string folder = d.path().string();
  const std::string good =
      Request({folder, d.File("out"), "a.f0_ascii", "0", "4", "0.0001", "auto", "2"});
  // The status is the exit status of the server, while replies holds one line for each request it
  // answered.
  struct Case {
    const char* what;
    std::string input;
    int status;
    std::string replies;
    std::string message;
  };
  // A run that fails, or whose folder or output file is unusable, is answered with 255 and the
  // next request is still served. A request that cannot be read ends the server with status 255
  // and no reply, even if a good one follows. Literals that hold a NUL need an explicit length, or
  // the string would stop at it.
  const std::vector<Case> cases = {
      {"nothing", "", 0, "", ""},
      {"a run that fails, then one that runs",
       Request({folder, d.File("out"), "a.f0_ascii", "4", "4", "1", "x", "2"}) + good, 0,
       "255\n0\n", "*** error : Fb must be auto"},
      {"a folder that does not exist, then a run",
       Request({folder + "/none", d.File("out")}) + good, 0, "255\n0\n",
       "*** error : cannot run in"},
      {"an output file that cannot be written", Request({folder, folder + "/none/out"}) + good, 0,
       "255\n0\n", "*** error : cannot write"},
      {"cut short", good + good.substr(0, 20), 255, "0\n", "cut short"},
      {"a count that is no number", std::string("x\0", 2) + good, 255, "", "cannot be read"},
      {"too many fields", std::string("300\0", 4), 255, "", "cannot be read"},
      {"too few fields", Request({folder}), 255, "", "cannot be read"},
      {"a field too long", Request({folder, std::string(70000, 'a')}), 255, "", "too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(d.File("requests"), c.input);
    const auto serve = RunProgram(ConturonPath(), {"--serve"}, d.path(), d.File("requests"));
    EXPECT_EQ(serve.status, c.status) << serve.err;
    EXPECT_EQ(serve.out, c.replies) << serve.err;
    EXPECT_NE(serve.err.find(c.message), std::string::npos) << serve.err;
  }
}

}  // namespace
