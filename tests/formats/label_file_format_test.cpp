/*
 * Checks how a label file's text becomes entries under two sets of read options, Editor() and
 * Extraction(), and how segments are written back as such text. A table of odd inputs goes through
 * Parse twice per row, and Shown flattens the entries into one string to compare with the row's
 * expectation. The writing tests go the other way: Format makes text that Parse must take back
 * under both options, and Write and Read carry entries through a file in a temporary directory.
 * Line numbers in results count from the top of the file, the three header lines included.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/number_format.h"
#include "formats/label_file.h"
#include "utf16.h"

namespace formats::label_file {
namespace {

// Must stay above kCases, as must kHuge: constants of one file that are built at run time are
// built in the order of their definitions, and the rows use both.
const std::string kHead(kHeader);

// The entries as one line of text, so that a failure shows all of them:
// "<time %.3f or -> <colour> <label>;" per entry, "B" before a boundary.
std::string Shown(const LabelFile& file) {
  // A lone "#" read by the extraction has no time, colour or label, so it shows as "B-  ;": the
  // two spaces are the separators around an empty colour.
  std::string out;
  for (const Entry& e : file.entries) {
    out += e.boundary ? "B" : "";
    out += e.hasTime ? base::FormatFixed(e.timeS, 3) : "-";
    out += " " + e.colour + " " + e.label + ";";
  }
  return out;
}

struct Case {
  const char* name;
  std::string text;
  std::string editor;                      // entries with Editor()
  std::vector<std::string> editorSkipped;  // its messages
  std::string extraction;                  // entries with Extraction()
};

const std::string kHuge(100000, 'x');

const Case kCases[] = {
    {"empty", "", "", {}, ""},
    {"header only", kHead, "", {}, ""},
    {"header cut short", "separator ;\n", "", {}, ""},
    {"header lines are not read",
     "0.1 26 a\n0.2 26 b\n0.3 26 c\n0.4 26 d\n",
     "0.400 26 d;",
     {},
     "0.400 26 d;"},
    {"blank lines", kHead + "\n \t\n\v\n", "", {}, ""},
    {"garbage",
     kHead + "abc def\n\x01\x02\n",
     "",
     {"a.lab:4: expected a time, found 'abc'",
      "a.lab:5: expected a time, found '?"
      "?'"},
     ""},
    {"time alone",
     kHead + "0.4\n",
     "",
     {"a.lab:4: expected a colour after the time, found ''"},
     "0.400  ;"},
    {"time and colour", kHead + "1.1 26\n", "1.100 26 ;", {}, "1.100 26 ;"},
    {"time runs into the next field",
     kHead + "0.5s 26 a\n",
     "",
     {"a.lab:4: expected a time, found '0.5s'"},
     "0.500 s 26;"},
    {"time beyond double",
     kHead + "1e999 26 a\n",
     "",
     {"a.lab:4: expected a time, found '1e999'"},
     "inf 26 a;"},
    {"boundaries",
     kHead + "0.31 26 #\n#\n0.9 26 silent\n1.0 26 <P>x\n",
     "0.310 26 #;0.900 26 silent;1.000 26 <P>x;",
     {"a.lab:5: expected a time, found '#'"},
     "B0.310 26 #;B-  ;0.900 26 silent;1.000 26 <P>x;"},
    {"crlf",
     "separator ;\r\nfields 1\r\n#\r\n0.3 26 a\r\n0.6 26 b\r\n",
     "0.300 26 a;0.600 26 b;",
     {},
     "0.300 26 a;0.600 26 b;"},
    {"cr-only ends",
     "separator ;\rfields 1\r#\r0.3 26 a\r0.6 26 b\r",
     "0.300 26 a;0.600 26 b;",
     {},
     "0.300 26 a;0.600 26 b;"},
    {"utf-16",
     testing::Utf16(u"separator ;\nfields 1\n#\n0.3 26 Gr\u00fc\u00dfe\n"),
     "0.300 26 Gr\xC3\xBC\xC3\x9F"
     "e;",
     {},
     "0.300 26 Gr\xC3\xBC\xC3\x9F"
     "e;"},
    {"huge label",
     kHead + "0.5 26 " + kHuge + "\n0.6 26 b\n",
     "0.500 26 " + kHuge + ";0.600 26 b;",
     {},
     "0.500 26 " + kHuge.substr(0, 111) + ";0.600 26 b;"},
    {"label beyond the line record",
     kHead + "0.5" + std::string(300, ' ') + "26 a\n",
     "0.500 26 a;",
     {},
     "0.500  ;"},
    {"nul byte",
     kHead + std::string("0.5 26 a\0b\n", 11),
     "0.500 26 " + std::string("a\0b", 3) + ";",
     {},
     "0.500 26 a;"},
    {"no final line end", kHead + "0.4 26 a", "0.400 26 a;", {}, "0.400 26 a;"},
};

TEST(LabelFileParse, EachReadingOfOddInput) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const base::Result<LabelFile> editor = Parse(c.text, "a.lab", Editor());
    // Unreadable lines do not make the parse fail, so every row must give a result, even the empty
    // text.
    ASSERT_TRUE(editor.ok());
    EXPECT_EQ(Shown(*editor), c.editor);
    EXPECT_EQ(editor->skipped, c.editorSkipped);
    const base::Result<LabelFile> extraction = Parse(c.text, "a.lab", Extraction());
    ASSERT_TRUE(extraction.ok());
    EXPECT_EQ(Shown(*extraction), c.extraction);
  }
}

TEST(LabelFileParse, LineNumbersCountTheHeader) {
  const LabelFile file = *Parse(kHead + "\n0.5 26 a\n", "a.lab", Editor());
  ASSERT_EQ(file.entries.size(), 1u);
  EXPECT_EQ(file.entries[0].line, 5);
}

TEST(LabelFileFormat, WritesOneWordPerLabelAndReadsBack) {
  // An empty label is written as "#", and blanks, tabs and vertical tabs inside a label as "_", so
  // that it stays one word. The last time lies before the others and rounds to 0.000000: segments
  // are written in the order given.
  const std::vector<Segment> segments = {{0.31, ""},
                                         {0.74, "abc def"},
                                         {1.0, "x\ty\vz"},
                                         {12345.6789014,
                                          "Gr\xC3\xBC\xC3\x9F"
                                          "e"},
                                         {1e-7, "#"}};
  const std::string text = Format(segments);
  EXPECT_EQ(text,
            "separator ;\nfields 1\n#\n"
            "0.310000 26 #\n"
            "0.740000 26 abc_def\n"
            "1.000000 26 x_y_z\n"
            "12345.678901 26 Gr\xC3\xBC\xC3\x9F"
            "e\n"
            "0.000000 26 #\n");
  for (const ReadOptions& options : {Editor(), Extraction()}) {
    const LabelFile back = *Parse(text, "a.lab", options);
    ASSERT_EQ(back.entries.size(), segments.size());
    EXPECT_TRUE(back.skipped.empty());
    EXPECT_EQ(back.entries[1].label, "abc_def");
    EXPECT_EQ(back.entries[2].label, "x_y_z");
    // Exact equality holds because six decimals were written: the seventh of 12345.6789014 is
    // already gone from the text.
    EXPECT_EQ(back.entries[3].timeS, 12345.678901);
  }
  EXPECT_EQ(Format({}), kHead);
}

TEST(LabelFileWrite, ReplacesWholeOrNotAtAll) {
  base::ScopedTempDir dir("label-file-test");
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.File("s.lab");
  ASSERT_TRUE(Write(path, std::vector<Segment>{{0.5, "a"}}).ok());
  const base::Result<LabelFile> read = Read(path, Editor());
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(Shown(*read), "0.500 26 a;");

  // The directory "none" is not created, so the write must fail and leave nothing at the path.
  const std::string bad = dir.File("none/s.lab");
  const base::Status failed = Write(bad, std::vector<Segment>{{0.5, "a"}});
  EXPECT_EQ(failed.message(), "Cannot write " + bad + ": No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(bad));
  const base::Result<LabelFile> missing = Read(bad, Editor());
  EXPECT_EQ(missing.status().kind(), base::ErrorKind::kNotFound);
  EXPECT_EQ(missing.message(), "Cannot open " + bad + ": No such file or directory");
}

}  // namespace
}  // namespace formats::label_file
