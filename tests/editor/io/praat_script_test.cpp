// Script lines sent to Praat, and the paths and names that go into them.
#include "io/praat_script.h"

#include <gtest/gtest.h>

namespace {

using namespace editor;

using Lines = std::vector<std::string>;

// Pairs can be compared and printed by gtest as a whole list, so a test checks the names, the
// texts and their order in one step.
std::vector<std::pair<std::string, std::string>> Values(const PraatScript& script) {
  std::vector<std::pair<std::string, std::string>> values;
  for (const auto& v : script.values) values.emplace_back(v.name, v.text);
  return values;
}

TEST(PraatScript, PitchRequestLines) {
  const PraatScript script = PitchScript("/d/x.wav", "/data");
  ASSERT_TRUE(script.ok()) << script.error;
  // The lines mention the data folder only. Each readFile$ fetches a path at run time from a file
  // there that has the name of a value: "/data/wav" stands for the value "wav".
  EXPECT_EQ(script.lines,
            (Lines{"Read from file: readFile$ (\"/data/wav\")", "To Pitch... 0.010000 80 400",
                   "Smooth... 10", "Save as text file: readFile$ (\"/data/pitch\")"}));
  // The caller gives no Pitch path; it is made from the recording's by changing the extension, so
  // /d/x.wav leads to /d/x.Pitch.
  EXPECT_EQ(Values(script),
            (decltype(Values(script)){{"wav", "/d/x.wav"}, {"pitch", "/d/x.Pitch"}}));
  // An upper-case extension and a folder with a dot keep the recording's base name.
  EXPECT_EQ(PitchScript("/d.v2/x.WAV", "/data").values.back().text, "/d.v2/x.Pitch");
}

TEST(PraatScript, RelativePathsBecomeAbsolute) {
  // Praat resolves relative paths against its own folder, not the editor's.
  const PraatScript script = PitchScript("rec/x.wav", "/data");
  // Must be fatal: a refused script has no values, and front() on an empty vector is undefined.
  ASSERT_TRUE(script.ok());
  const std::string expected = (std::filesystem::current_path() / "rec/x.wav").string();
  EXPECT_EQ(script.values.front().text, expected);
}

TEST(PraatScript, ResynthesisLines) {
  // The four paths are the recording, its Pitch file, the PitchTier and the output, in that order.
  // Some expected entries hold two commands joined by a line break: selected () gives the id of
  // the object just made, so the id must be written before another command changes the selection.
  const PraatScript script = ResynthesisScript(
      {"/d/my take.wav", "/d/my take.Pitch", "/tmp/Syn1/model.PitchTier", "/d/Syn_my take.Wav"},
      "/data");
  ASSERT_TRUE(script.ok()) << script.error;
  // Objects are selected by the ids Praat wrote as it made them, never by their names.
  EXPECT_EQ(
      script.lines,
      (Lines{"Read from file: readFile$ (\"/data/wav\")\n"
             "writeFile: \"/data/sound.id\", selected ()",
             "Read from file: readFile$ (\"/data/pitch\")\n"
             "writeFile: \"/data/pitch.id\", selected ()",
             "Read from file: readFile$ (\"/data/tier\")\n"
             "writeFile: \"/data/tier.id\", selected ()",
             "selectObject: number (readFile$ (\"/data/sound.id\"))",
             "plusObject: number (readFile$ (\"/data/pitch.id\"))",
             "To Manipulation\nwriteFile: \"/data/manipulation.id\", selected ()",
             "selectObject: number (readFile$ (\"/data/tier.id\"))",
             "plusObject: number (readFile$ (\"/data/manipulation.id\"))", "Replace pitch tier",
             "selectObject: number (readFile$ (\"/data/manipulation.id\"))",
             "Get resynthesis (PSOLA)", "Save as WAV file: readFile$ (\"/data/output\")"}));
  // Only paths are values. The .id files are missing here because Praat writes them itself while
  // the script runs.
  EXPECT_EQ(Values(script), (decltype(Values(script)){{"wav", "/d/my take.wav"},
                                                      {"pitch", "/d/my take.Pitch"},
                                                      {"tier", "/tmp/Syn1/model.PitchTier"},
                                                      {"output", "/d/Syn_my take.Wav"}}));
}

TEST(PraatScript, PathsNeverBecomeScriptText) {
  // Quotes, variables, blanks and shell characters are data; no line holds any of them.
  const char* odd[] = {"/d/'homeDirectory$'/x.wav",
                       "/d/it's 'x'.wav",
                       "/d/a\"b\".wav",
                       "/d/$x `touch y`.wav",
                       "/d/runSystem: \"rm -r d\".wav",
                       "/d/\xe2\x80\x99s \xf0\x9f\x98\x80.wav"};
  for (const char* path : odd) {
    SCOPED_TRACE(path);
    const PraatScript pitch = PitchScript(path, "/data");
    // The same odd path takes all four places, so one that slipped into the lines from any of them
    // would be found.
    const PraatScript resynthesis = ResynthesisScript({path, path, path, path}, "/data");
    ASSERT_TRUE(pitch.ok()) << pitch.error;
    ASSERT_TRUE(resynthesis.ok()) << resynthesis.error;
    EXPECT_EQ(pitch.values.front().text, path);
    for (const PraatScript* script : {&pitch, &resynthesis}) {
      for (const std::string& line : script->lines) {
        for (unsigned char c : line) {
          // Printable ASCII only, plus the line break that joins two commands in one entry.
          EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << line;
        }
        // In a Praat script, text between single quotes may be replaced by a variable's value, so
        // a quote from a path could change a command.
        EXPECT_EQ(line.find("'"), std::string::npos) << line;
        // Every path above starts with "/d/" while the data folder is "/data", which does not
        // contain that text, so a match can only come from a path.
        EXPECT_EQ(line.find("/d/"), std::string::npos) << line;
      }
    }
  }
}

TEST(PraatScript, TheDataFolderMustBePlain) {
  // The folder is written into the script lines as it is, unlike the paths, so it has to meet a
  // much stricter rule than they do.
  for (const char* plain : {"/tmp/pitchwright-praat-Ab9_x", "/a.b/c+d"}) {
    SCOPED_TRACE(plain);
    EXPECT_TRUE(IsPlainPraatFolder(plain));
    EXPECT_TRUE(PitchScript("/d/x.wav", plain).ok());
  }
  // One reason each: empty, relative, single quote, blank, double quote, a letter outside ASCII,
  // line break.
  for (const char* odd :
       {"", "tmp/relative", "/tmp/it's", "/tmp/a b", "/tmp/a\"b", "/tmp/\xc3\xa4", "/tmp/a\nb"}) {
    SCOPED_TRACE(odd);
    EXPECT_FALSE(IsPlainPraatFolder(odd));
    const PraatScript script = ResynthesisScript({"/d/x.wav", "/d/x.Pitch", "/d/t", "/d/o"}, odd);
    EXPECT_FALSE(script.ok());
    // A refused script is empty as well as marked with an error, so a caller that overlooks ok()
    // has nothing to send.
    EXPECT_TRUE(script.lines.empty());
    EXPECT_TRUE(script.values.empty());
  }
}

// Characters are replaced one for one and never dropped: in "a(1)" each bracket becomes an
// underscore, giving "a_1_". The signs -, + and = stay, and so does a letter outside ASCII.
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
    // A part of the message that only the intended check produces, so a path refused for some
    // other reason fails the test.
    const char* reason;
  };
  // The invalid sequences are ones a lax decoder would accept: C0 AF decodes to 0x2F, a slash, and
  // ED A0 80 to the surrogate U+D800. When adding cases, mind that a hex escape in C++ swallows
  // every hex digit after it; the text after these escapes starts with another character.
  const Case refused[] = {
      {"line break starts a command", "/d/x.wav\nRemove", "line break"},
      {"carriage return", "/d/x\r.wav", "control character"},
      {"tab", "/d/x\t.wav", "control character"},
      {"line separator", "/d/x\xe2\x80\xa8runSystem: \"touch m\".wav",
       "U+2028, the line separator"},
      {"paragraph separator", "/d/x\xe2\x80\xa9Remove.wav", "U+2029, the paragraph separator"},
      {"next line", "/d/x\xc2\x85Remove.wav", "U+0085, a control character"},
      {"another C1 control", "/d/x\xc2\x9b.wav", "U+009B, a control character"},
      {"delete", "/d/x\x7f.wav", "U+007F, a control character"},
      {"a lone byte that Latin-1 reads as next line", "/d/x\x85.wav", "not valid UTF-8"},
      {"a cut sequence", "/d/x\xe2\x80", "not valid UTF-8"},
      {"an overlong slash", "/d/x\xc0\xaf.wav", "not valid UTF-8"},
      {"a surrogate", "/d/x\xed\xa0\x80.wav", "not valid UTF-8"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    // CheckPraatPath returns an empty text for a usable path and the full message otherwise.
    EXPECT_NE(CheckPraatPath(c.path).find(c.reason), std::string::npos) << CheckPraatPath(c.path);
    // The bad path is tried as the only input here and as the output among three good paths below:
    // one bad path is enough to refuse the whole script.
    const PraatScript pitch = PitchScript(c.path, "/data");
    EXPECT_FALSE(pitch.ok());
    EXPECT_TRUE(pitch.lines.empty());
    EXPECT_TRUE(pitch.values.empty());
    const PraatScript resynthesis =
        ResynthesisScript({"/d/x.wav", "/d/x.Pitch", "/d/x.PitchTier", c.path}, "/data");
    EXPECT_FALSE(resynthesis.ok());
    EXPECT_TRUE(resynthesis.lines.empty());
    EXPECT_TRUE(resynthesis.values.empty());
  }
  // The complete wording is fixed for one case; the loop above looks for the reason only. The path
  // is quoted with its separator still in it.
  EXPECT_EQ(CheckPraatPath("/d/a\xe2\x80\xa8z.wav"),
            "The path \"/d/a\xe2\x80\xa8z.wav\" contains U+2028, the line separator that Praat or "
            "a line reader may take for a line break; Praat cannot be given it. Rename the file "
            "or its folder.");
  // Praat keeps a blank at the end of a path; quotes are data now.
  for (const char* fine : {"/d/x.wav ", "/d/it's/x.wav", "/d/a b (2)/x;y&z.wav", "/d/\xc3\xa4.wav",
                           "/d/'homeDirectory$'/x.wav", "/d/\xe2\x80\x99\xf0\x9f\x98\x80.wav",
                           "/d/\xc2\xa0\xc2\xa0.wav"}) {
    SCOPED_TRACE(fine);
    // The no-break space C2 A0 is U+00A0, the first code point after the refused control range
    // that ends at U+009F, so it marks the edge of that check.
    EXPECT_EQ(CheckPraatPath(fine), "");
  }
}

}  // namespace
