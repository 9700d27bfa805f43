/*
 * Tests the settings parser on whole texts, then on the fields of single entries, and last the
 * conversion of a value to int. Parse succeeds on each text here, empty and garbage ones included,
 * so an unusable setting shows up as a missing entry or a missing value and not as an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/settings_file.h"
#include "utf16.h"

namespace formats::settings_file {
namespace {

struct Case {
  const char* name;
  std::string text;
  const char* value;  // of [PAC] bUsePACFormat; nullptr: not found or no value
};

const Case kCases[] = {
    {"empty", "", nullptr},
    {"garbage", std::string("\0\x01[\xff\n=\n", 7), nullptr},
    {"plain", "[PAC]\nbUsePACFormat = 0\n", "0"},
    {"key above any header", "bUsePACFormat = 0\n[PAC]\n", nullptr},
    {"first key wins, also without a value", "[PAC]\nbUsePACFormat =\nbUsePACFormat = 1\n",
     nullptr},
    {"section opened again", "[PAC]\n[Other]\nbUsePACFormat = 1\n[PAC]\nbUsePACFormat = 0\n", "0"},
    {"cr-only ends", "[PAC]\rbUsePACFormat = 0\r", "0"},
    {"crlf", "[PAC]\r\nbUsePACFormat = 0\r\n", "0"},
    {"utf-8 byte-order mark on a key", "\xEF\xBB\xBF[PAC]\nbUsePACFormat = 0\n", "0"},
    {"utf-16", testing::Utf16(u"[PAC]\nbUsePACFormat = 0\n"), "0"},
    {"huge line", std::string(1 << 20, 'k') + "\n[PAC]\nbUsePACFormat = 7\n", "7"},
};

TEST(SettingsFileParse, FindsTheFirstKeyOfTheSection) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const base::Result<SettingsFile> file = Parse(c.text, "config.txt");
    ASSERT_TRUE(file.ok());
    const Entry* entry = file->Find("PAC", "bUsePACFormat");
    if (c.value == nullptr) {
      // Both a missing entry and an entry without a value pass. The value is streamed only when
      // the check fails, which means that entry and value exist, so the dereference never meets a
      // null.
      EXPECT_TRUE(entry == nullptr || !entry->value) << *entry->value;
    } else {
      ASSERT_NE(entry, nullptr);
      ASSERT_TRUE(entry->value.has_value());
      EXPECT_EQ(*entry->value, c.value);
    }
  }
}

TEST(SettingsFileParse, EntriesKeepTheirSectionAndLine) {
  const SettingsFile file = *Parse("[A]\n\nk = v w \n[ B ]\nx=\n", "config.txt");
  ASSERT_EQ(file.entries.size(), 2u);
  EXPECT_EQ(file.entries[0].section, "A");
  EXPECT_EQ(file.entries[0].value, "v w");
  EXPECT_EQ(file.entries[0].line, 3);
  EXPECT_EQ(file.entries[1].section, " B ");
  EXPECT_FALSE(file.entries[1].value.has_value());
  EXPECT_EQ(file.Find("A", "x"), nullptr);
}

TEST(SettingsFileIntValue, AsAtoiWithinTheIntRange) {
  // Reading stops at the first character that is no digit, and values beyond int stop at its
  // limits. The lowest int is written as a difference because 2147483648 itself does not fit an
  // int.
  const std::pair<const char*, int> cases[] = {
      {"0", 0},
      {" \t-3", -3},
      {"7x", 7},
      {"yes", 0},
      {"", 0},
      {"+12", 12},
      {"99999999999999999999", 2147483647},
      {"-99999999999999999999", -2147483647 - 1},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(IntValue(text), value);
  }
}

}  // namespace
}  // namespace formats::settings_file
