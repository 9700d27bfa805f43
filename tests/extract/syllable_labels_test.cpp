/*
 * Tests the reading of syllable label files and the matching of contour segments to the labels. A
 * file line gives the end of a label in seconds, and the reader turns it into frames of 10 ms,
 * taking the end of the line before as the start. A pause marker moves that start without making a
 * label. The tests write small files, read them back and check both the records and the printed
 * text. The last ones check which segments belong to a label and the table written from them.
 */
#include "extract/syllable_labels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace extract {
namespace {

namespace fs = std::filesystem;

// Collects what a routine prints; stdin is never read because it is not a terminal here.
class Captured {
 public:
  // Normal output and errors share one temporary file, so their texts are kept in the order they
  // were printed.
  Captured() : out_(std::tmpfile()) {
    io_.out = out_;
    io_.err = out_;
    io_.log = nullptr;
  }
  ~Captured() { std::fclose(out_); }
  const RunIo& io() const { return io_; }
  std::string Text() const {
    // After printing, the file position is at the end, so the text has to be flushed and the file
    // rewound before it can be read.
    std::fflush(out_);
    std::rewind(out_);
    std::string s;
    // The int type keeps EOF apart from a byte of value 255.
    for (int c; (c = std::fgetc(out_)) != EOF;) s.push_back(static_cast<char>(c));
    return s;
  }

 private:
  std::FILE* out_;
  RunIo io_;
};

// The file name in a folder of this test process, removed when it ends.
fs::path WriteTemp(const std::string& name, const std::string& content) {
  // Being static, the folder is made at the first call and shared by all tests in the process,
  // which is why they remove their files after use.
  static const test_support::TempDir dir("syllable-labels");
  return dir.Write(name, content);
}

// The line with # ends the header; label lines are read only after it.
const std::string kHeader = "separator ;\nfields 1\n#\n";

TEST(ReadSyllableLabels, StartsAtBoundaryOrPreviousEnd) {
  const fs::path p = WriteTemp("basic.lab", kHeader +
                                                "0.310000 26 #\n"
                                                "0.520000 26 ka1\n"
                                                "0.740000 26 ta13\n"
                                                "0.900000 26 sil\n"
                                                "1.200000 26 mo\n");
  Captured cap;
  std::vector<SyllableLabel> labels;
  ASSERT_EQ(ReadSyllableLabels(p.string(), labels, cap.io()), 3);
  ASSERT_EQ(labels.size(), 3u);
  struct Want {
    const char* text;
    float on, off;
    int digit;
  };
  // The text ta13 has tone digit 3, its last character, and mo has 0 because it ends in no digit.
  // It starts at 90, where the sil line ends, not at 74, where ta13 does.
  const Want want[] = {{"ka1", 31, 52, 1}, {"ta13", 52, 74, 3}, {"mo", 90, 120, 0}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(want[i].text);
    EXPECT_STREQ(labels[i].text, want[i].text);
    EXPECT_NEAR(labels[i].on, want[i].on, 1e-3);
    EXPECT_NEAR(labels[i].off, want[i].off, 1e-3);
    EXPECT_NEAR(labels[i].dur, want[i].off - want[i].on, 1e-3);
    EXPECT_EQ(labels[i].digit, want[i].digit);
  }
  EXPECT_EQ(cap.Text(), "opened " + p.string() +
                            "\n3 syllables\n"
                            "on 0.310000 off 0.520000 dur 0.210000 ka1 1\n"
                            "on 0.520000 off 0.740000 dur 0.220000 ta13 3\n"
                            "on 0.900000 off 1.200000 dur 0.300000 mo 0\n");
  fs::remove(p);
}

// Pause markers are whole fields ("sil" in any letter case, "#", "<P>"): a word that holds
// those letters is a label.
TEST(ReadSyllableLabels, PauseMarkersAreWholeFields) {
  const fs::path p = WriteTemp("silent.lab", kHeader +
                                                 "0.500000 26 silent\n0.800000 26 na\n"
                                                 "1.000000 26 <P>\n1.100000 26 ri4\n"
                                                 "1.200000 26 SIL\n1.300000 26 fossil\n"
                                                 "1.400000 26 a#b\n");
  Captured cap;
  std::vector<SyllableLabel> labels;
  // Seven lines, of which <P> and SIL are pauses, leave five labels. The label after a pause
  // starts at the pause's end: ri4 at 100 and fossil at 120.
  ASSERT_EQ(ReadSyllableLabels(p.string(), labels, cap.io()), 5);
  EXPECT_STREQ(labels[0].text, "silent");
  EXPECT_STREQ(labels[1].text, "na");
  EXPECT_NEAR(labels[1].on, 50, 1e-3);
  EXPECT_STREQ(labels[2].text, "ri4");
  EXPECT_NEAR(labels[2].on, 100, 1e-3);
  EXPECT_EQ(labels[2].digit, 4);
  EXPECT_STREQ(labels[3].text, "fossil");
  EXPECT_NEAR(labels[3].on, 120, 1e-3);
  EXPECT_STREQ(labels[4].text, "a#b");
  fs::remove(p);
}

TEST(ReadSyllableLabels, LongTextsAreCut) {
  const std::string long_text(300, 'a');
  const std::string long_word(150, 'b');
  const fs::path p =
      WriteTemp("long.lab", kHeader + "0.500000 26 " + long_word + "\n" + "0.700000 " + long_text +
                                " x\n" + "0.900000 26 " + long_text + "1\n" + "1.100000 26 end\n");
  Captured cap;
  std::vector<SyllableLabel> labels;
  ASSERT_EQ(ReadSyllableLabels(p.string(), labels, cap.io()), 4);
  // A record keeps 111 characters of text, followed by the closing zero.
  EXPECT_EQ(std::string(labels[0].text), long_word.substr(0, 111));
  // The text of a line longer than the line buffer is lost with the rest of the line,
  // but the line stays one label and the next line is read normally.
  EXPECT_EQ(std::string(labels[2].text), long_text.substr(0, 111));
  // The final 1 of this text lies in the lost part, so no digit is found.
  EXPECT_EQ(labels[2].digit, 0);
  EXPECT_STREQ(labels[3].text, "end");
  EXPECT_NEAR(labels[3].on, 90, 1e-3);
  fs::remove(p);
}

TEST(ReadSyllableLabels, OddFilesGiveWhatCanBeRead) {
  struct Case {
    const char* name;
    std::string content;
    int count;
  };
  // A line counts as a label if it starts with a number, even a huge one or nan, and even if
  // nothing follows the time. A line that starts with other text gives none. The binary case
  // passes its length because the text contains NUL bytes.
  const Case cases[] = {
      {"empty", "", 0},
      {"header only", kHeader, 0},
      {"header cut short", "separator ;\n", 0},
      {"no numbers", kHeader + "abc def ghi\n\n   \n", 0},
      {"boundary without a number", kHeader + "0.4 26 a\n#\n0.6 26 b\n", 2},
      {"time only", kHeader + "0.4\n", 1},
      {"binary", kHeader + std::string("\x01\xff\x00\x7f 1e38 26 q\n\x00\x00", 18), 0},
      {"huge times", kHeader + "1e38 26 a\n-1e38 26 b\nnan 26 c\n", 3},
      {"no final newline", kHeader + "0.4 26 a", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path p = WriteTemp("odd.lab", c.content);
    Captured cap;
    std::vector<SyllableLabel> labels;
    EXPECT_EQ(ReadSyllableLabels(p.string(), labels, cap.io()), c.count);
    EXPECT_EQ(labels.size(), static_cast<std::size_t>(c.count));
    fs::remove(p);
  }
}

// Files of random bytes, lines of random length and label-like lines with random
// fields: the reader takes what it can and never writes past a record.
TEST(ReadSyllableLabels, RandomFilesAreReadSafely) {
  // The fixed seed makes a given build produce the same files on each run, so a failure can be
  // repeated.
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the lowest eight are
    // dropped.
    return state >> 8;
  };
  const char* pieces[] = {"sil", "#",  "<P>",  "26",   "1e38", "-0.5", "nan", " ",
                          "\t",  "\n", "\r\n", "0.25", "ka1",  "inf",  "\0"};
  for (int file = 0; file < 200; ++file) {
    std::string content;
    const int parts = static_cast<int>(next() % 400);
    for (int i = 0; i < parts; ++i) {
      // Values 2 and 3 both reach the default branch, so about half of the parts are label-like
      // pieces.
      switch (next() % 4) {
        case 0:
          content += std::string(next() % 600, static_cast<char>('a' + next() % 26));
          break;
        case 1:
          content.push_back(static_cast<char>(next() % 256));
          break;
        default: {
          const char* piece = pieces[next() % (sizeof pieces / sizeof pieces[0])];
          // As a C string the last piece is empty, so it is recognised by its first character and
          // added as one real NUL byte.
          content += piece[0] == '\0' ? std::string(1, '\0') : std::string(piece);
        }
      }
    }
    const fs::path p = WriteTemp("random.lab", content);
    Captured cap;
    std::vector<SyllableLabel> labels;
    const int n = ReadSyllableLabels(p.string(), labels, cap.io());
    ASSERT_EQ(n, static_cast<int>(labels.size()));
    // A length below the array size shows that the closing zero lies within the record.
    for (const SyllableLabel& l : labels) ASSERT_LT(std::strlen(l.text), sizeof l.text);
    fs::remove(p);
  }
}

TEST(ReadSyllableLabels, MissingFileGivesNoLabels) {
  Captured cap;
  // The vector starts with two old records to show that a failed read also empties it.
  std::vector<SyllableLabel> labels(2);
  EXPECT_EQ(ReadSyllableLabels("/nonexistent/x.lab", labels, cap.io()), 0);
  EXPECT_TRUE(labels.empty());
  EXPECT_EQ(cap.Text(), "File /nonexistent/x.lab could not be opened\n");
}

// A label file with CR line ends (as old Mac editors save) was one long header line, and
// all its labels were lost.
TEST(ReadSyllableLabels, CrOnlyLineEnds) {
  const fs::path p =
      WriteTemp("cr.lab", "separator ;\rfields 1\r#\r0.3 26 #\r0.5 26 ka1\r0.8 26 ta\r");
  Captured cap;
  std::vector<SyllableLabel> labels;
  // The # line at 0.3 s is a pause, so ka1 runs from 30 to 50 and ta from 50 to 80.
  ASSERT_EQ(ReadSyllableLabels(p.string(), labels, cap.io()), 2);
  EXPECT_STREQ(labels[0].text, "ka1");
  EXPECT_NEAR(labels[0].on, 30, 1e-3);
  EXPECT_NEAR(labels[1].off, 80, 1e-3);
  fs::remove(p);
}

TEST(MostlyInside, CountsSegmentsThatStickOutByAtMostHalf) {
  struct Case {
    float on, off, start, end;
    bool inside;
  };
  // The limit is half the segment's own length, not the label's, and exactly half still passes.
  // The segment 90 to 250 sticks out by 10 and 50, less than half of its 160 in total, but is
  // refused because it passes both ends of the label.
  const Case cases[] = {
      {100, 200, 120, 150, true},   // wholly inside
      {100, 200, 100, 200, true},   // same span
      {105, 200, 100, 120, true},   // begins 5 early, half is 10
      {110, 200, 100, 120, true},   // begins exactly half its length early
      {111, 200, 100, 120, false},  // begins 11 early
      {100, 200, 190, 210, true},   // ends 10 late, half is 10
      {100, 200, 190, 215, false},  // ends 15 late, half is 12.5
      {100, 200, 90, 250, false},   // spans the whole label
      {100, 200, 50, 90, false},    // wholly before the label
      {100, 200, 210, 230, false},  // wholly after it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.on << ' ' << c.off << ' ' << c.start << ' ' << c.end);
    EXPECT_EQ(MostlyInside(c.on, c.off, c.start, c.end), c.inside);
  }
}

TEST(WriteSyllableTable, AppendsOneLinePerLabelAndSegment) {
  const fs::path table = fs::temp_directory_path() / "syllable_labels_test_syl_data.dat";
  // The temporary stream closes at the end of the statement, so this line is in the file before
  // the table is appended.
  std::ofstream(table) << "earlier run\n";
  std::vector<SyllableLabel> labels(3);
  std::snprintf(labels[0].text, sizeof labels[0].text, "ka");
  labels[0].on = 100;
  labels[0].off = 200;
  std::snprintf(labels[1].text, sizeof labels[1].text, "none");
  labels[1].on = 400;
  labels[1].off = 450;
  std::snprintf(labels[2].text, sizeof labels[2].text, "mo");
  labels[2].on = 200;
  labels[2].off = 300;
  // The last number is the segment's length with both ends counted, 140 - 90 + 1 = 51; it does not
  // appear in the table.
  std::vector<HfcSegment> segments = {
      {90, 140, 1, 120, 0.25f, 51}, {141, 190, -1, 160, 0.125f, 50}, {191, 290, 1, 250, 0.5f, 100}};
  Captured cap;
  ASSERT_EQ(WriteSyllableTable(table.string(), "dir/x", labels, segments, cap.io()), 1);
  std::ifstream in(table);
  std::stringstream got;
  got << in.rdbuf();
  // Each row ends with the segment's index within its label and the number of segments there: 0
  // and 1 of 2 for ka. The segment 191 to 290 goes to mo, which it precedes by only 9 frames, and
  // the label without segments gets no row.
  EXPECT_EQ(got.str(),
            "earlier run\n"
            "dir/x\tka\t100.000000\t200.000000\t90\t140\t1\t0.250000\t120\t0\t2\n"
            "dir/x\tka\t100.000000\t200.000000\t141\t190\t-1\t0.125000\t160\t1\t2\n"
            "dir/x\tmo\t200.000000\t300.000000\t191\t290\t1\t0.500000\t250\t0\t1\n");
  fs::remove(table);
}

}  // namespace
}  // namespace extract
