// A streaming writer of JSON text (RFC 8259): objects, arrays, strings, numbers, true,
// false and null, indented by two blanks. Numbers are the shortest text that reads back as
// the same double, whatever the locale; a number that is not finite is written as null.
// Strings are escaped; bytes that are no valid UTF-8 become U+FFFD.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace formats::json {

class Writer {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The name of the next member of the open object.
  void Key(std::string_view name);
  void String(std::string_view text);
  void Number(double value);
  void Integer(long long value);
  void Bool(bool value);
  void Null();

  // The text written so far, with a final line end once the outermost value is closed.
  std::string Text() const;

 private:
  void BeforeValue();
  void Indent();

  std::string m_out;
  struct Level {
    bool array = false;
    int members = 0;
  };
  std::vector<Level> m_levels;
  bool m_afterKey = false;
};

// text as a JSON string with its quotes.
std::string Quote(std::string_view text);

}  // namespace formats::json
