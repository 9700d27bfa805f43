// Every program: --help prints its usage on standard output with status 0, --version its
// name and the project's version, and neither touches a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/version.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::ProgramResult;
using test_support::RunProgram;
using test_support::TempDir;

// The name is the one the program prints in its usage and version lines; the path is where the
// build puts it.
struct Program {
  std::string name, path;
};

// Lists the programs that exist in the build folder, so that a build without some of them can
// still run these tests. A wrong path drops its program silently; only the minimum count in the
// first test limits that.
std::vector<Program> Programs() {
  const std::string b = BUILD_ROOT_DIR;
  std::vector<Program> all = {{"Conturon", b + "/extract/Conturon"},
                              {"Contura", b + "/extract/Contura"},
                              {"Conturon-earlier", b + "/extract/Conturon-earlier"},
                              {"tierconv", b + "/tierconv/tierconv"},
                              {"wav2f0", b + "/wav2f0/wav2f0"},
                              {"pwresynth", b + "/editor/tools/pwresynth"},
                              {"Pitchwright", b + "/editor/view/Pitchwright"},
                              {"pacconv", b + "/pacconv/pacconv"}};
  std::vector<Program> built;
  for (const Program& p : all)
    if (fs::exists(p.path)) built.push_back(p);
  return built;
}

TEST(CommandLine, HelpAndVersionOfEveryProgram) {
  // With an empty list the loop would check nothing and the test would pass.
  ASSERT_GE(Programs().size(), 5u);
  for (const Program& p : Programs()) {
    SCOPED_TRACE(p.name);
    // A new, empty working folder for each program; the last check of the loop relies on it to
    // show that neither call left a file.
    TempDir dir;
    const ProgramResult help = RunProgram(p.path, {"--help"}, dir.path());
    EXPECT_EQ(help.status, 0) << help.err;
    // Searching backwards from position 0 can match only at the very start, so nothing may be
    // printed before the usage line.
    EXPECT_EQ(help.out.rfind("Usage: " + p.name + " [OPTION]...", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("\nOptions:\n"), std::string::npos);
    EXPECT_NE(help.out.find("\nExit status:\n"), std::string::npos);
    EXPECT_NE(help.out.find("  --version"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const ProgramResult version = RunProgram(p.path, {"--version"}, dir.path());
    EXPECT_EQ(version.status, 0);
    // The whole output is compared: the version line, one line end and nothing more.
    EXPECT_EQ(version.out, base::VersionLine(p.name) + "\n");
    EXPECT_EQ(version.err, "");
    EXPECT_TRUE(fs::is_empty(dir.path())) << "nothing written";
  }
}

// After "--", "--help" is an argument like any other: no program prints its help.
TEST(CommandLine, DoubleDashEndsTheOptions) {
  for (const Program& p : Programs()) {
    if (p.name == "Pitchwright") continue;  // would open a window on a recording "--help"
    SCOPED_TRACE(p.name);
    TempDir dir;
    const ProgramResult r = RunProgram(p.path, {"--", "--help"}, dir.path());
    // The working folder is empty, so there is no file called "--help" to work on and the program
    // has to fail.
    EXPECT_NE(r.status, 0);
    // Looks at standard output only; a usage message among the errors is allowed.
    EXPECT_EQ(r.out.find("Usage: " + p.name + " [OPTION]"), std::string::npos) << r.out;
  }
}

}  // namespace
