// Settings of the automatic extraction, its command line, and the run that must leave
// a fresh PAC file beside the recording.
#include "io/auto_extract.h"

#include <gtest/gtest.h>

#include <fstream>

#include "praat_session.h"

namespace {

using namespace editor;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_praat::ReadText;

TEST(AutoExtractSettings, DefaultsAndTheirTexts) {
  const AutoExtractSettings settings;
  const AutoExtractTexts texts = ToTexts(settings);
  EXPECT_EQ(texts.entry, "0");
  EXPECT_EQ(texts.exit, "4");
  // The dialog text uses the short form 1e-06, while the command line below writes the same
  // threshold with six fixed decimals, 0.000001.
  EXPECT_EQ(texts.errorThreshold, "1e-06");
  EXPECT_EQ(texts.fbText, "auto");
  EXPECT_EQ(texts.alpha, "2");
  EXPECT_TRUE(texts.addNegative);
  // The addNegative setting chooses the program: set, it is Contura; cleared, as further below, it
  // is Conturon.
  EXPECT_EQ(ExtractionProgramName(settings), "Contura");
  EXPECT_EQ(ExtractionArguments(settings, "/d/x.f0_ascii"),
            (std::vector<std::string>{"/d/x.f0_ascii", "0", "4", "0.000001", "auto", "2.000000"}));
}

TEST(AutoExtractSettings, ChecksFieldsInOrderAndKeepsOldValuesOnFailure) {
  struct Case {
    const char* name;
    AutoExtractTexts texts;
    int controlId;
    const char* message;
  };
  const AutoExtractTexts ok = ToTexts(AutoExtractSettings{});
  // Copies the valid texts and changes only the copy, so each case fails for the fields it names
  // and no case affects another.
  auto with = [&](auto change) {
    AutoExtractTexts t = ok;
    change(t);
    return t;
  };
  const Case cases[] = {
      {"entry 4", with([](auto& t) { t.entry = "4"; }), kIdcAutoEntry,
       "Please enter an integer between 0 and 3."},
      {"entry not a number", with([](auto& t) { t.entry = "1.5"; }), kIdcAutoEntry,
       "Please enter an integer."},
      {"exit 0", with([](auto& t) { t.exit = "0"; }), kIdcAutoExit,
       "Please enter an integer between 1 and 4."},
      {"negative threshold", with([](auto& t) { t.errorThreshold = "-1"; }), kIdcAutoErrorThreshold,
       "Please enter a number between 0 and 10000000000."},
      {"threshold text", with([](auto& t) { t.errorThreshold = "small"; }), kIdcAutoErrorThreshold,
       "Please enter a number."},
      {"alpha empty", with([](auto& t) { t.alpha = ""; }), kIdcAutoAlpha, "Please enter a number."},
      {"first failure wins", with([](auto& t) {
         // Two fields are wrong at once. Only the error for exit may be reported, because it is
         // checked before alpha.
         t.exit = "9";
         t.alpha = "x";
       }),
       kIdcAutoExit, "Please enter an integer between 1 and 4."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AutoExtractSettings settings;
    // The valid texts hold "auto" here, so this different value would be overwritten if ApplyTexts
    // stored some fields before finding a wrong one.
    settings.m_fbText = "before";
    const auto error = ApplyTexts(c.texts, settings);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->controlId, c.controlId);
    EXPECT_EQ(error->message, c.message);
    EXPECT_EQ(settings.m_fbText, "before");
  }

  AutoExtractSettings settings;
  // Blanks around a number are accepted, and alpha may be negative although the threshold may not.
  const AutoExtractTexts changed{" 3 ", "4", "0.5", "150", "-1.25", false};
  // An empty result means success; only then are the settings changed.
  ASSERT_FALSE(ApplyTexts(changed, settings));
  EXPECT_EQ(settings.m_entry, 3);
  EXPECT_EQ(settings.m_fbText, "150");
  EXPECT_EQ(settings.m_alphaValue, -1.25);
  EXPECT_EQ(ExtractionProgramName(settings), "Conturon");
  EXPECT_EQ(ExtractionArguments(settings, "x.f0_ascii"),
            (std::vector<std::string>{"x.f0_ascii", "3", "4", "0.500000", "150", "-1.250000"}));
}

TEST(AutoExtractSettings, CompanionNames) {
  // Only the extension of the file name is replaced. The dot in the folder name stays, and the
  // upper-case .WAV is handled like .wav.
  EXPECT_EQ(F0PathFor("/d.v1/x.WAV"), "/d.v1/x.f0_ascii");
  EXPECT_EQ(PacPathFor("/d.v1/x.wav"), "/d.v1/x.PAC");
}

// A recording folder with an f0_ascii file and a program folder with a stand-in
// extraction program.
class AutoExtractRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(programs());
    fs::create_directories(recordings());
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before a test uses it.
    std::ofstream(recordings() / "x.f0_ascii") << "100 1 1 0.9\n";
    options.programDir = programs();
    // Kept short because the hanging program in the failure test is waited for this long; the
    // number also appears in that test's expected message.
    options.timeout = 2s;
    options.settle = 0ms;
    // Selects Conturon, the program that WriteConturon creates. A test that sets this to 1 asks
    // for Contura, which the fixture does not provide.
    settings.m_addNegative = 0;
  }
  // The blanks in this folder name and the next make sure that paths reach the program whole.
  fs::path programs() const { return dir.path() / "editor dir"; }
  fs::path recordings() const { return dir.path() / "my recordings"; }
  fs::path wav() const { return recordings() / "x.wav"; }
  // Replaces the program with a shell script holding the given body. The stream is closed before
  // the permissions are set, and the owner's execute permission is needed for the script to be
  // started.
  void WriteConturon(const std::string& body) {
    const fs::path path = programs() / "Conturon";
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
  }

  test_praat::TempFolder dir;
  AutoExtractOptions options;
  AutoExtractSettings settings;
};

TEST_F(AutoExtractRun, RunsTheProgramInItsFolderAndFindsItsPacFile) {
  // Writes its arguments and folder into the PAC file named after the F0 file.
  WriteConturon("pac=\"${1%.*}.PAC\"; pwd > \"$pac\"; for a; do echo \"$a\" >> \"$pac\"; done");
  // The blank makes this a test of argument passing: it must arrive as one argument, seen below as
  // the single line "150 Hz".
  settings.m_fbText = "150 Hz";
  const AutoExtractResult result = RunAutoExtraction(wav(), settings, options);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.pacPath, recordings() / "x.PAC");
  const std::string pac = ReadText(result.pacPath);
  // The script writes its working folder first, so everything up to the first newline is that
  // folder and the rest is the arguments, one per line.
  const std::string folder = pac.substr(0, pac.find('\n'));
  EXPECT_NE(folder, programs().string()) << "a private folder, not the program's";
  EXPECT_FALSE(fs::exists(folder)) << "removed after the run";
  EXPECT_EQ(pac.substr(folder.size()),
            "\n" + (recordings() / "x.f0_ascii").string() + "\n0\n4\n0.000001\n150 Hz\n2.000000\n");
}

TEST_F(AutoExtractRun, FailuresAreReportedAndNoOldPacFileIsPassedOn) {
  std::ofstream(recordings() / "x.PAC") << "old commands\n";
  // Dates the old file well before the run, so it can be told apart from one that the program has
  // just written.
  fs::last_write_time(recordings() / "x.PAC", fs::file_time_type::clock::now() - 1h);
  struct Case {
    const char* name;
    std::string body;  // empty: no program
    std::string message;
  };
  // The bodies are shell commands: the script kills itself with a signal, returns a status, sleeps
  // far beyond the 2 s limit, or ends normally without touching the PAC file. That last case must
  // still fail, although a PAC file exists, because the file is the old one.
  const Case cases[] = {
      {"missing", "",
       "The extraction program \"Conturon\" was not found in \"" + programs().string() +
           "\". No commands were loaded."},
      {"crashes", "kill -SEGV $$",
       "Conturon ended by signal 11 (Segmentation fault). No commands were loaded."},
      {"fails", "exit 255", "Conturon ended with status 255. No commands were loaded."},
      {"hangs", "sleep 60",
       "Conturon did not end within 2 s and was stopped. No commands were loaded."},
      {"writes nothing", "exit 0",
       "Conturon ended without writing the PAC file \"" + (recordings() / "x.PAC").string() +
           "\" anew. No commands were loaded."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the script of the previous case; a case with an empty body then runs with no program
    // at all.
    fs::remove(programs() / "Conturon");
    if (!c.body.empty()) WriteConturon(c.body);
    const AutoExtractResult result = RunAutoExtraction(wav(), settings, options);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, c.message);
  }
  // None of the failed runs may delete or change the user's earlier file, even though it is not
  // passed on.
  EXPECT_EQ(ReadText(recordings() / "x.PAC"), "old commands\n");

  // The script of the last case, which just ends, is still installed. With no old file present,
  // the same run now gets the message for a missing file rather than for one not written anew.
  fs::remove(recordings() / "x.PAC");
  const AutoExtractResult none = RunAutoExtraction(wav(), settings, options);
  EXPECT_EQ(none.message, "Conturon wrote no PAC file \"" + (recordings() / "x.PAC").string() +
                              "\". No commands were loaded.");
}

TEST_F(AutoExtractRun, MissingF0FileOrContura) {
  // The program is present, so the missing F0 file is the only reason for the first failure.
  WriteConturon("exit 0");
  fs::remove(recordings() / "x.f0_ascii");
  EXPECT_EQ(RunAutoExtraction(wav(), settings, options).message, "F0 file not found!");

  // Puts the F0 file back, so that the second run gets past that check and fails on the program
  // instead.
  std::ofstream(recordings() / "x.f0_ascii") << "100 1 1 0.9\n";
  settings.m_addNegative = 1;
  const AutoExtractResult result = RunAutoExtraction(wav(), settings, options);
  EXPECT_FALSE(result.ok);
  // Only parts of the message are compared: the name of the program that was sought and the advice
  // on how to do without it.
  EXPECT_NE(result.message.find("\"Contura\" was not found"), std::string::npos) << result.message;
  EXPECT_NE(result.message.find("untick \"Add Negtive Command\""), std::string::npos);
}

}  // namespace
