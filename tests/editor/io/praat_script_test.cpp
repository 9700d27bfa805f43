// Script lines sent to Praat, and the paths and names that go into them.
#include "io/praat_script.h"

#include <gtest/gtest.h>

namespace {

using namespace editor;

using Lines = std::vector<std::string>;

TEST(PraatScript, PitchRequestLines) {
  const PraatScript script = PitchScript("/d/x.wav");
  ASSERT_TRUE(script.ok()) << script.error;
  EXPECT_EQ(script.lines, (Lines{"Read from file... /d/x.wav", "To Pitch... 0.010000 80 400",
                                 "Smooth... 10", "Write to text file... /d/x.Pitch"}));
  // An upper-case extension and a folder with a dot keep the recording's base name.
  EXPECT_EQ(PitchScript("/d.v2/x.WAV").lines.back(), "Write to text file... /d.v2/x.Pitch");
}

TEST(PraatScript, RelativePathsBecomeAbsolute) {
  // Praat resolves relative paths against its own folder, not the editor's.
  const PraatScript script = PitchScript("rec/x.wav");
  ASSERT_TRUE(script.ok());
  const std::string expected = (std::filesystem::current_path() / "rec/x.wav").string();
  EXPECT_EQ(script.lines.front(), "Read from file... " + expected);
}

TEST(PraatScript, ResynthesisLines) {
  const PraatScript script = ResynthesisScript(
      {"/d/my take.wav", "/d/my take.Pitch", "/tmp/Syn1/my take.PitchTier", "/d/Syn_my take.Wav"});
  ASSERT_TRUE(script.ok()) << script.error;
  EXPECT_EQ(script.lines,
            (Lines{"Read from file... /d/my take.wav", "Read from file... /d/my take.Pitch",
                   "Read from file... /tmp/Syn1/my take.PitchTier", "select Sound my_take",
                   "plus Pitch my_take", "To Manipulation", "select PitchTier my_take",
                   "plus Manipulation my_take", "Replace pitch tier", "select Manipulation my_take",
                   "Get resynthesis (PSOLA)", "Write to WAV file... /d/Syn_my take.Wav"}));
}

TEST(PraatScript, ObjectNamesFollowPraat) {
  // Names as Praat 6.3 gave them to files read with these titles.
  const std::pair<const char*, const char*> cases[] = {
      {"speech", "speech"}, {"a b", "a_b"}, {"a.b", "a_b"},          {"it's", "it_s"},
      {"a-b", "a-b"},       {"p+q", "p+q"}, {"p=q", "p=q"},          {"a(1)", "a_1_"},
      {"p!q~", "p_q_"},     {"p,q", "p_q"}, {"\xc3\xa4", "\xc3\xa4"}};
  for (const auto& [title, name] : cases) {
    SCOPED_TRACE(title);
    EXPECT_EQ(PraatObjectName(title), name);
  }
}

TEST(PraatScript, PathsThatWouldChangeTheScriptAreRefused) {
  struct Case {
    const char* name;
    std::string path;
    const char* reason;
  };
  const Case refused[] = {
      {"line break starts a command", "/d/x.wav\nRemove", "line break"},
      {"carriage return", "/d/x\r.wav", "control character"},
      {"tab", "/d/x\t.wav", "control character"},
      {"quoted variable", "/d/'homeDirectory$'/x.wav", "single quotes"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(CheckPraatPath(c.path).find(c.reason), std::string::npos) << CheckPraatPath(c.path);
    const PraatScript pitch = PitchScript(c.path);
    EXPECT_FALSE(pitch.ok());
    EXPECT_TRUE(pitch.lines.empty());
    const PraatScript resynthesis =
        ResynthesisScript({"/d/x.wav", "/d/x.Pitch", "/d/x.PitchTier", c.path});
    EXPECT_FALSE(resynthesis.ok());
    EXPECT_TRUE(resynthesis.lines.empty());
  }
  // Praat keeps a blank at the end of a path.
  for (const char* fine :
       {"/d/x.wav ", "/d/it's/x.wav", "/d/a b (2)/x;y&z.wav", "/d/\xc3\xa4.wav"}) {
    SCOPED_TRACE(fine);
    EXPECT_EQ(CheckPraatPath(fine), "");
  }
}

}  // namespace
