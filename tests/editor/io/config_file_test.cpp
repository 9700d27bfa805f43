/*
 * Pins down the configuration format from the single line up to the settings object. A table of
 * lines checks how each is classified and split into key and value, and a table of whole files
 * checks which value the editor ends up with. The rest covers the fallback to defaults and the
 * length limit for values.
 */
#include "io/config_file.h"

#include <gtest/gtest.h>

#include <string>

#include "io/editor_settings.h"
#include "support/temp_dir.h"

namespace editor {
namespace {

struct LineCase {
  const char* name;
  std::string line;
  ConfigLineKind kind;
  std::string key;    // section name or key
  std::string value;  // "<def>" when the default stays
};

// The closing bracket is looked for after the opening one, so "]a[PAC]" still gives PAC. The first
// character of a key may be "=" itself: "==5" splits at the second sign into the key "=" and the
// value 5, while "=5" has no later sign and gives nothing.
const LineCase kLines[] = {
    {"empty", "", kConfigNothing, "", "<def>"},
    {"blanks and tab", "  \t \r\n", kConfigNothing, "", "<def>"},
    {"header", "[PAC]", kConfigSection, "PAC", "<def>"},
    {"header keeps blanks", "  [ PAC ] x", kConfigSection, " PAC ", "<def>"},
    {"close before open", "]a[PAC]", kConfigSection, "PAC", "<def>"},
    {"open without close", "[PAC", kConfigNothing, "", "<def>"},
    {"key=value", "bUsePACFormat=0", kConfigKeyValue, "bUsePACFormat", "0"},
    {"blanks around", "  bUsePACFormat \t=  0  \r\n", kConfigKeyValue, "bUsePACFormat", "0"},
    {"inner blanks kept", "a key = two = words ", kConfigKeyValue, "a key", "two = words"},
    {"empty value keeps default", "bUsePACFormat =   ", kConfigKeyValue, "bUsePACFormat", "<def>"},
    {"no equals sign", "bUsePACFormat 0", kConfigNothing, "", "<def>"},
    {"equals starts the key", "=5", kConfigNothing, "", "<def>"},
    {"equals key", "==5", kConfigKeyValue, "=", "5"},
    {"stops at line end", "k = v\nother", kConfigKeyValue, "k", "v"},
    {"utf-8 value", "name = caf\xc3\xa9", kConfigKeyValue, "name", "caf\xc3\xa9"},
};

TEST(ParseConfigLine, Cases) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.name);
    // The preset value makes an untouched output visible: only a line with a non-empty value may
    // replace it.
    std::string name, value = "<def>";
    EXPECT_EQ(ParseConfigLine(c.line, name, value), c.kind);
    // For a line that yields nothing, the content of name is left open.
    if (c.kind != kConfigNothing) {
      EXPECT_EQ(name, c.key);
    }
    EXPECT_EQ(value, c.value);
  }
}

struct FileCase {
  const char* name;
  std::string text;
  int expected;
};

// The default is 1, so an expected 1 means that no usable value was found. Text without digits
// counts as 0, not as missing, and a number too large for an int stops at 2147483647. The junk
// text has an explicit length because it starts with a null character.
const FileCase kFiles[] = {
    {"no blanks", "[PAC]\nbUsePACFormat=0\n", 0},
    {"blanks everywhere", "[PAC]\n   bUsePACFormat  =  0   \n", 0},
    {"crlf", "[PAC]\r\nbUsePACFormat = 0\r\n", 0},
    {"key above header", "bUsePACFormat = 0\n[PAC]\n", 1},
    {"lower-case section", "[pac]\nbUsePACFormat = 0\n", 1},
    {"other section", "[PAC]\n[Other]\nbUsePACFormat = 0\n", 1},
    {"section opened again", "[PAC]\n[Other]\n[PAC]\nbUsePACFormat = 0\n", 0},
    {"empty value", "[PAC]\nbUsePACFormat =\n", 1},
    {"first key wins", "[PAC]\nbUsePACFormat = 0\nbUsePACFormat = 1\n", 0},
    {"not a number", "[PAC]\nbUsePACFormat = yes\n", 0},
    {"digits then text", "[PAC]\nbUsePACFormat = 7x\n", 7},
    {"negative", "[PAC]\nbUsePACFormat = -3\n", -3},
    {"huge", "[PAC]\nbUsePACFormat = 99999999999999999999\n", 2147483647},
    {"no end of line", "[PAC]\nbUsePACFormat = 0", 0},
    {"binary junk", std::string("\0\x01[\xff\n=\n", 7), 1},
    {"empty file", "", 1},
};

TEST(EditorSettings, ReadsBUsePACFormat) {
  testing::TempDir dir;
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.name);
    EditorSettings settings;
    EXPECT_EQ(settings.ReadSettings(dir.Write("config.txt", c.text)), 1);
    EXPECT_EQ(settings.bUsePACFormat, c.expected);
  }
}

TEST(EditorSettings, MissingFileGivesDefault) {
  testing::TempDir dir;
  EditorSettings settings;
  // 5 is not the default, so the check fails if a missing file merely leaves the old setting in
  // place.
  settings.bUsePACFormat = 5;
  settings.ReadSettings(dir.File("absent.txt"));
  EXPECT_EQ(settings.bUsePACFormat, 1);
}

TEST(ConfigFile, LongValueIsCut) {
  testing::TempDir dir;
  ConfigFile file;
  file.SetFileName(dir.Write("c.txt", "[S]\nk = " + std::string(5000, 'x') + "\n"));
  // The 5000 characters exceed the limit; the value is shortened to exactly that length instead of
  // being rejected in favour of the default "d".
  EXPECT_EQ(file.ReadConfigString("S", "k", "d").size(), ConfigFile::kMaxValueLength);
  EXPECT_EQ(file.ReadConfigString("S", "missing", "d"), "d");
}

}  // namespace
}  // namespace editor
