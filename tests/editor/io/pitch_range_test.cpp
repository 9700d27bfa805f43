// The pitch range of the F0 analysis: its check, its keys in config.txt (read, written
// back among the file's other lines) and the Praat line made from it.
#include "io/pitch_range.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "io/editor_settings.h"
#include "io/praat_script.h"
#include "support/temp_dir.h"

namespace editor {
namespace {

struct RangeCase {
  const char* name;
  PitchRange range;
  // 0 stands for an unknown rate and switches off the check against half the rate.
  double rateHz;
  std::string message;  // empty: accepted
};

// The bounds 20 and 1000 are themselves allowed, but the highest pitch must lie strictly below
// half the rate: 1000 Hz at a rate of 2000 Hz is refused. The unset range {0, 0} gets the message
// about the bounds although its ends are also equal, so the bounds are checked before the order.
const RangeCase kRanges[] = {
    {"high voice", {100, 800}, 44100.0, ""},
    {"bounds themselves", {20, 1000}, 0.0, ""},
    {"no rate yet", {80, 999}, 0.0, ""},
    {"min equals max",
     {300, 300},
     16000.0,
     "The lowest pitch must be below the highest (300 Hz is not below 300 Hz)."},
    {"min above max",
     {500, 100},
     16000.0,
     "The lowest pitch must be below the highest (500 Hz is not below 100 Hz)."},
    {"below 20 Hz", {19, 400}, 16000.0, "The pitch range must lie within 20 Hz and 1000 Hz."},
    {"above 1000 Hz", {80, 1001}, 16000.0, "The pitch range must lie within 20 Hz and 1000 Hz."},
    {"unset", {0, 0}, 16000.0, "The pitch range must lie within 20 Hz and 1000 Hz."},
    {"max at half the rate",
     {80, 1000},
     2000.0,
     "The highest pitch must be below half the recording's sampling rate (1000 Hz)."},
    {"max above half the rate",
     {80, 600},
     1000.0,
     "The highest pitch must be below half the recording's sampling rate (500 Hz)."},
};

TEST(PitchRange, ChecksBoundsOrderAndRate) {
  for (const RangeCase& c : kRanges) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckPitchRange(c.range, c.rateHz), c.message);
  }
}

struct SettingsCase {
  const char* name;
  std::string text;
  // {} means that the text holds no usable range.
  PitchRange expected;
};

// The two keys count only as a pair: one missing, fractional, reversed or out-of-bounds value
// discards both. Section names are matched with their case, so [pitch] is not [Pitch].
const SettingsCase kSettings[] = {
    {"absent", "[PAC]\nbUsePACFormat = 1\n", {}},
    {"set", "[Pitch]\nminF0Hz = 100\nmaxF0Hz = 800\n", {100, 800}},
    {"blanks and CRLF", "[Pitch]\r\n  minF0Hz =  120 \r\nmaxF0Hz=700\r\n", {120, 700}},
    {"min only", "[Pitch]\nminF0Hz = 100\n", {}},
    {"not whole Hz", "[Pitch]\nminF0Hz = 100.5\nmaxF0Hz = 800\n", {}},
    {"text", "[Pitch]\nminF0Hz = low\nmaxF0Hz = 800\n", {}},
    {"reversed", "[Pitch]\nminF0Hz = 800\nmaxF0Hz = 100\n", {}},
    {"out of bounds", "[Pitch]\nminF0Hz = 10\nmaxF0Hz = 5000\n", {}},
    {"other section", "[pitch]\nminF0Hz = 100\nmaxF0Hz = 800\n", {}},
};

TEST(EditorSettings, ReadsOnlyAUsablePitchRange) {
  test_support::TempDir dir;
  for (const SettingsCase& c : kSettings) {
    SCOPED_TRACE(c.name);
    EditorSettings settings;
    // A range that no row expects. The rows expecting {} therefore prove that ReadSettings clears
    // an earlier range and does not just leave it standing.
    settings.pitchRange = {1, 2};
    settings.ReadSettings(dir.Write("config.txt", c.text));
    EXPECT_EQ(settings.pitchRange.minF0Hz, c.expected.minF0Hz);
    EXPECT_EQ(settings.pitchRange.maxF0Hz, c.expected.maxF0Hz);
  }
}

struct WriteCase {
  const char* name;
  std::string before;
  PitchRange range;
  std::string after;
};

// The new keys go directly below the first [Pitch] header, lowest first, and the old ones are
// removed from every [Pitch] section. In "section opened twice" the second header thus stays
// behind empty. A missing section is added at the end, after completing an unfinished last line,
// and new lines take over the file's CRLF. An unset range removes the keys but leaves the header.
const WriteCase kWrites[] = {
    {"empty file", "", {100, 800}, "[Pitch]\nminF0Hz = 100\nmaxF0Hz = 800\n"},
    {"other sections kept",
     "[PAC]\nbUsePACFormat = 0\n",
     {100, 800},
     "[PAC]\nbUsePACFormat = 0\n[Pitch]\nminF0Hz = 100\nmaxF0Hz = 800\n"},
    {"no final line end",
     "[PAC]\nbUsePACFormat = 0",
     {100, 800},
     "[PAC]\nbUsePACFormat = 0\n[Pitch]\nminF0Hz = 100\nmaxF0Hz = 800\n"},
    {"keys replaced in place",
     "[Pitch]\n; comment\nmaxF0Hz = 400\nother = 1\nminF0Hz = 75\n[PAC]\nbUsePACFormat = 1\n",
     {150, 900},
     "[Pitch]\nminF0Hz = 150\nmaxF0Hz = 900\n; comment\nother = 1\n[PAC]\nbUsePACFormat = 1\n"},
    {"section opened twice",
     "[Pitch]\nminF0Hz = 75\n[PAC]\n[Pitch]\nmaxF0Hz = 400\n",
     {90, 500},
     "[Pitch]\nminF0Hz = 90\nmaxF0Hz = 500\n[PAC]\n[Pitch]\n"},
    {"CRLF kept",
     "[PAC]\r\nbUsePACFormat = 0\r\n",
     {100, 800},
     "[PAC]\r\nbUsePACFormat = 0\r\n[Pitch]\r\nminF0Hz = 100\r\nmaxF0Hz = 800\r\n"},
    {"header as last line", "[Pitch]", {100, 800}, "[Pitch]\nminF0Hz = 100\nmaxF0Hz = 800\n"},
    {"unset removes the keys",
     "[PAC]\nbUsePACFormat = 0\n[Pitch]\nminF0Hz = 75\nmaxF0Hz = 400\n",
     {},
     "[PAC]\nbUsePACFormat = 0\n[Pitch]\n"},
    {"unset on a file without them",
     "[PAC]\nbUsePACFormat = 0\n",
     {},
     "[PAC]\nbUsePACFormat = 0\n"},
    {"keys of other sections kept",
     "[Other]\nminF0Hz = 1\n",
     {100, 800},
     "[Other]\nminF0Hz = 1\n[Pitch]\nminF0Hz = 100\nmaxF0Hz = 800\n"},
};

// WithPitchRange turns one text into another, so these rows need no file on disk.
TEST(EditorSettings, WritesThePitchKeysAmongTheOtherLines) {
  for (const WriteCase& c : kWrites) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WithPitchRange(c.before, c.range), c.after);
  }
}

// SavePitchRange takes no path and writes to the one given to ReadSettings, so the read has to
// come first. A second object then reads the file, which shows that the range reached the disk and
// not only the memory of the first.
TEST(EditorSettings, SavedPitchRangeIsReadBack) {
  test_support::TempDir dir;
  const std::string path = dir.Write("config.txt", "[PAC]\nbUsePACFormat = 0\n");
  EditorSettings settings;
  settings.ReadSettings(path);
  ASSERT_TRUE(settings.SavePitchRange({100, 800}).ok());
  EXPECT_EQ(settings.pitchRange, (PitchRange{100, 800}));
  EditorSettings again;
  again.ReadSettings(path);
  EXPECT_EQ(again.bUsePACFormat, 0);
  EXPECT_EQ(again.pitchRange, (PitchRange{100, 800}));
}

TEST(EditorSettings, MissingSettingsFileIsCreated) {
  test_support::TempDir dir;
  EditorSettings settings;
  // Reading a file that does not exist still has to record its path, or the save below would not
  // know where to create it.
  settings.ReadSettings(dir.File("config.txt"));
  ASSERT_TRUE(settings.SavePitchRange({100, 800}).ok());
  EXPECT_EQ(test_support::ReadAll(dir.File("config.txt")),
            "[Pitch]\nminF0Hz = 100\nmaxF0Hz = 800\n");
}

TEST(EditorSettings, FailedSaveKeepsFileAndRange) {
  test_support::TempDir dir;
  struct Failure {
    const char* name;
    std::string path;
    std::string content;  // the file's bytes, kept
  };
  // The length must be given: built from the literal alone, the string would stop at the first
  // zero byte, after 3 of the 14 bytes.
  const std::string utf16("\xff\xfe[\0P\0A\0C\0]\0\n\0", 14);
  std::filesystem::create_directory(dir.path() / "folder");
  // Three ways to fail: text that cannot be edited as plain lines, a path that is a folder, and a
  // parent folder that is missing. Only the first has bytes to compare afterwards.
  const Failure failures[] = {
      {"UTF-16 text", dir.Write("utf16.txt", utf16), utf16},
      {"a folder", dir.File("folder"), ""},
      {"no such folder", dir.File("missing/config.txt"), ""},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    EditorSettings settings;
    settings.ReadSettings(f.path);
    const base::Status saved = settings.SavePitchRange({100, 800});
    EXPECT_FALSE(saved.ok());
    EXPECT_NE(saved.message().find(f.path), std::string::npos) << saved.message();
    // The range in memory changes only with a successful save, so it never claims something the
    // file does not hold.
    EXPECT_FALSE(settings.pitchRange.IsSet());
    if (!f.content.empty()) {
      EXPECT_EQ(test_support::ReadAll(f.path), f.content);
    }
  }
}

// PitchScript runs the range check itself and passes on its message. After an error it returns no
// lines at all, so a caller cannot run half a script.
TEST(PraatScript, PitchLineTakesTheRange) {
  const PraatScript high = PitchScript("/d/x.wav", "/data", {100, 800});
  ASSERT_TRUE(high.ok()) << high.error;
  EXPECT_EQ(high.lines.at(1), "To Pitch... 0.010000 100 800");
  // An unset range is turned into 80 to 400 Hz by PraatRangeOf before it reaches the script.
  EXPECT_EQ(PitchScript("/d/x.wav", "/data", PraatRangeOf({})).lines.at(1),
            "To Pitch... 0.010000 80 400");
  const PraatScript bad = PitchScript("/d/x.wav", "/data", {400, 80});
  EXPECT_FALSE(bad.ok());
  EXPECT_TRUE(bad.lines.empty());
  EXPECT_EQ(bad.error, "The lowest pitch must be below the highest (400 Hz is not below 80 Hz).");
}

}  // namespace
}  // namespace editor
