/*
 * Tests the decoding of text by its byte-order mark: UTF-16 of either byte order becomes UTF-8, a
 * UTF-8 mark is dropped, and text without a mark stays as it is. Each surrogate without a partner
 * turns into one U+FFFD, the bytes EF BF BD.
 */
#include "formats/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "utf16.h"

namespace formats {
namespace {

TEST(DecodedText, ByteOrderMarksAndBrokenSurrogates) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"plain bytes stay",
       "a\xff\x00"
       "b",
       "a\xff\x00"
       "b"},
      {"utf-8 mark dropped", "\xEF\xBB\xBFx", "x"},
      {"utf-16 le", testing::Utf16(u"a\u00fc\u65e5"), "a\xC3\xBC\xE6\x97\xA5"},
      {"utf-16 be", testing::Utf16(u"a\u00fc", true), "a\xC3\xBC"},
      {"surrogate pair", testing::Utf16(u"\U0001F600"), "\xF0\x9F\x98\x80"},
      {"odd last byte dropped", testing::Utf16(u"ab") + "c", "ab"},
      {"lone high surrogate at the end", testing::Utf16(u"a\xD800"), "a\xEF\xBF\xBD"},
      {"lone low surrogate", testing::Utf16(u"\xDC00z"), "\xEF\xBF\xBDz"},
      // The unit after a broken pair is read alone, so it cannot start a pair itself.
      {"high after high", testing::Utf16(u"\xD800\xD801\xDC00"),
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"mark alone", "\xFF\xFE", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new string for each case, so no decoded text of the case before can be left in it.
    std::string storage;
    EXPECT_EQ(std::string(DecodedText(c.bytes, storage)), c.text);
  }
}

}  // namespace
}  // namespace formats
