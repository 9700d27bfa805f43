/*
 * Checks ParsePac, which turns the text of a PAC file into phrase and accent commands under a
 * chosen rule set, and FormatPac, which writes them in one of two layouts. Header builds the first
 * 20 lines of a text, to which a test adds command lines. Tables of cases pass through CheckAll to
 * Check, once per rule set, and compare either the command counts or the exact refusal message.
 * Further tests cover what the counts alone do not show: announced counts, number precision, name
 * length, polarity and the round trip from writer to reader.
 */
#include "formats/pac.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace formats {
namespace {

const std::string kName = "x.PAC";
const std::string kPhrase = "-0.2500  2.9900  0.3000  2.0000\n";
const std::string kAccent = " 0.5000  0.8250 -0.2500 20.0000\n";

// Lines 1-20 of the layout with the given counts and Fb; commands start on line 21.
std::string Header(const std::string& phrases, const std::string& accents,
                   const std::string& fb = "120.0") {
  return "take\n\n\n\n\n\n300\n" + phrases + "\n" + accents + "\n" + fb +
         "\n0.01\n0.0\n0\n\n\n\n\n\n\n\n";
}

// Takes a string as the replacement so that one line end can become two characters, "\r\n".
std::string Replaced(std::string text, char from, const std::string& to) {
  std::string out;
  for (char ch : text) out += ch == from ? to : std::string(1, ch);
  return out;
}

// What one rule set makes of a text: read (message empty) with so many commands, or
// refused with the message.
struct Outcome {
  // An empty message means the text must be read. The counts are compared in that case alone, so
  // Refused leaves them at 0.
  std::string message;
  int phrases = 0;
  int accents = 0;
};
Outcome Read(int phrases, int accents) { return Outcome{"", phrases, accents}; }
Outcome Refused(std::string message) { return Outcome{std::move(message)}; }

struct Case {
  const char* name;
  std::string text;
  Outcome extraction;
  Outcome editor;
};

// The ASSERT macros return from this function and not from the test, so after a failed case
// CheckAll still goes on to the next one.
void Check(const std::string& text, PacRules rules, const Outcome& expected) {
  const base::Result<PacFile> r = ParsePac(text, kName, rules);
  if (expected.message.empty()) {
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->phrases.size(), static_cast<std::size_t>(expected.phrases));
    EXPECT_EQ(r->accents.size(), static_cast<std::size_t>(expected.accents));
  } else {
    // The streamed text is evaluated only when the assertion fails, which is when r holds a file,
    // so reading its sizes here is valid.
    ASSERT_FALSE(r.ok()) << "read " << r->phrases.size() << " phrases, " << r->accents.size()
                         << " accents";
    // A refused text must be reported as bad data, whichever rule set refused it.
    EXPECT_EQ(r.status().kind(), base::ErrorKind::kBadData);
    EXPECT_EQ(r.message(), expected.message);
  }
}

void CheckAll(const Case* cases, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    {
      // The inner braces end this trace before the editor's check starts; without them a failure
      // there would name both rule sets.
      SCOPED_TRACE("extraction rules");
      Check(c.text, PacRules::kExtraction, c.extraction);
    }
    {
      SCOPED_TRACE("editor rules");
      Check(c.text, PacRules::kEditor, c.editor);
    }
  }
}

// Both rule sets accept the same files and refuse the same ones, each in its own words.
TEST(ParsePac, BothRuleSetsAgree) {
  const std::string good = Header("1", "1") + kPhrase + kAccent;
  const Case cases[] = {
      {"the extraction's file", good, Read(1, 1), Read(1, 1)},
      {"the editor's widths",
       "take\n\n\n\n\n\n 300\n 1\n 1\n120.0000\n  0.01\n  0.0\n  0\n\n\n\n\n\n\n\n " + kPhrase +
           " " + kAccent,
       Read(1, 1), Read(1, 1)},
      {"windows line ends", Replaced(good, '\n', "\r\n"), Read(1, 1), Read(1, 1)},
      {"carriage returns alone", Replaced(good, '\n', "\r"), Read(1, 1), Read(1, 1)},
      {"blank lines and tabs among the commands",
       Header("1", "1") + kPhrase + "\n \t\n\t0.5\t0.825\t-0.25\t20  \n\n\n", Read(1, 1),
       Read(1, 1)},
      {"lines after the last command are not read", Header("1", "0") + kPhrase + "notes\n",
       Read(1, 0), Read(1, 0)},
      {"no commands", Header("0", "0"), Read(0, 0), Read(0, 0)},
      {"empty", "", Refused("x.PAC line 1: expected the name line"),
       Refused("x.PAC: the file ends before the frame count")},
      {"garbage",
       "\x7f"
       "ELF\x01\n\x02\x03\n",
       Refused("x.PAC line 2: expected the number of frames"),
       Refused("x.PAC:2: expected the frame count, found '\?\?'")},
      {"header cut after the counts", "take\n\n\n\n\n\n300\n1\n1\n",
       Refused("x.PAC line 10: expected Fb in Hz, above 0"),
       Refused("x.PAC: the file ends before Fb")},
      {"header cut after Fb", "take\n\n\n\n\n\n300\n1\n1\n120.0\n0.01",
       Refused("x.PAC line 11: expected the header value of line 12"),
       Refused("x.PAC: the file ends before the header value of line 12")},
      {"negative count", Header("-1", "0") + kPhrase,
       Refused("x.PAC line 8: expected the number of phrase commands"),
       Refused("x.PAC: negative number of commands")},
      {"count beyond any integer", Header("99999999999999999999", "0") + kPhrase,
       Refused("x.PAC line 8: expected the number of phrase commands"),
       Refused("x.PAC:8: expected the number of phrase commands, found '99999999999999999999'")},
      {"Fb zero", Header("1", "0", "0") + kPhrase,
       Refused("x.PAC line 10: expected Fb in Hz, above 0"),
       Refused("x.PAC: Fb must be above 0 Hz, found 0.0000")},
      {"Fb inf", Header("1", "0", "inf") + kPhrase,
       Refused("x.PAC line 10: expected Fb in Hz, above 0"),
       Refused("x.PAC:10: expected Fb, found 'inf'")},
      {"Fb in hex", Header("1", "0", "0x78") + kPhrase,
       Refused("x.PAC line 10: expected Fb in Hz, above 0"),
       Refused("x.PAC:10: expected Fb, found '0x78'")},
      {"text after the count of line 13",
       "take\n\n\n\n\n\n300\n1\n0\n120.0\n0.01\n0.0\n0 junk\n\n\n\n\n\n\n\n" + kPhrase,
       Refused("x.PAC line 13: expected the end of the header"),
       Refused("x.PAC:13: expected the end of the header, found 'junk'")},
      {"nan in a command", Header("1", "0") + "0.1 nan 0.3 2\n",
       Refused("x.PAC line 21: expected four numbers"),
       Refused("x.PAC:21: expected a number, found 'nan'")},
      {"amplitude beyond single precision", Header("1", "0") + "0.1 2.99 1e39 2\n",
       Refused("x.PAC line 21: expected four numbers"),
       Refused("x.PAC:21: expected a number, found '1e39'")},
      {"time beyond a million seconds", Header("0", "1") + "2e6 2e6 0.3 20\n",
       Refused("x.PAC line 21: a time out of range"),
       Refused("x.PAC:21: expected a time between -1000000 and 1000000 s, found '2e6'")},
      {"three numbers with lines after them", Header("1", "1") + "0.1 2.99 0.3\n" + kAccent,
       Refused("x.PAC line 21: expected four numbers"),
       Refused("x.PAC:21: expected 4 numbers, found 3")},
      {"a command across two lines", Header("1", "1") + "0.1 2.99\n0.3 2\n" + kAccent,
       Refused("x.PAC line 21: expected four numbers"),
       Refused("x.PAC:21: expected 4 numbers, found 2")},
      {"five numbers", Header("1", "0") + "0.1 2.99 0.3 2 7\n",
       Refused("x.PAC line 21: expected four numbers"),
       Refused("x.PAC:21: expected 4 numbers, found 5")},
      {"a line of a million digits", Header("1", "0") + std::string(1 << 20, '7') + " 1 1 1\n",
       Refused("x.PAC line 21: expected four numbers"),
       Refused("x.PAC:21: expected a number, found '77777777777777777777...'")},
  };
  CheckAll(cases, std::size(cases));
}

// The few places where the programs deliberately read differently.
TEST(ParsePac, RuleSetsDifferWhereTheProgramsDo) {
  const Case cases[] = {
      {"counts that lie", Header("1000000000", "5") + kPhrase + kPhrase,
       Refused("x.PAC line 23: the file ends before the last command"), Read(2, 0)},
      {"last command cut mid-line", Header("1", "1") + kPhrase + " 0.5 0.8",
       Refused("x.PAC line 22: the file ends before the last command"), Read(1, 0)},
      {"accents missing", Header("1", "2") + kPhrase + kAccent + "\n\n",
       Refused("x.PAC line 25: the file ends before the last command"), Read(1, 1)},
      {"layout's empty lines removed", "take\n300\n1\n0\n120.0\n0.01\n0.0\n0\n" + kPhrase,
       Refused("x.PAC line 10: the file ends before the first command"), Read(1, 0)},
      {"text among lines 14-20",
       "take\n\n\n\n\n\n300\n1\n0\n120.0\n0.01\n0.0\n0\n\n\n\nnote\n\n\n\n" + kPhrase,
       Refused("x.PAC line 17: expected an empty line"),
       Refused("x.PAC:17: expected a number, found 'note'")},
      {"count beyond int", Header("3000000000", "0") + kPhrase,
       Refused("x.PAC line 8: expected the number of phrase commands"), Read(1, 0)},
      {"negative frame count",
       "take\n\n\n\n\n\n-5\n1\n0\n120.0\n0.01\n0.0\n0\n\n\n\n\n\n\n\n" + kPhrase,
       Refused("x.PAC line 7: expected the number of frames"), Read(1, 0)},
  };
  CheckAll(cases, std::size(cases));
}

// Under the editor's rules a short file is no error, so the caller learns of the shortage by
// comparing the announced counts with the commands returned: here 2000000000 against 1. The
// announced count still fits a 32-bit int.
TEST(ParsePac, ShortFileTellsTheAnnouncedCounts) {
  const base::Result<PacFile> r =
      ParsePac(Header("2000000000", "7") + kPhrase, kName, PacRules::kEditor);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->announcedPhrases, 2000000000);
  EXPECT_EQ(r->announcedAccents, 7);
  EXPECT_EQ(r->phrases.size(), 1u);
}

TEST(ParsePac, CountsAreToldBeforeALaterFault) {
  PacCounts counts;
  EXPECT_FALSE(ParsePac(Header("3", "4", "nan"), kName, PacRules::kExtraction, &counts).ok());
  EXPECT_TRUE(counts.read);
  EXPECT_EQ(counts.phrases, 3);
  EXPECT_EQ(counts.accents, 4);
  // The same object is passed again on purpose: this text ends before the counts, so the call must
  // clear the flag left by the first one.
  EXPECT_FALSE(ParsePac("take\n\n300\n", kName, PacRules::kExtraction, &counts).ok());
  EXPECT_FALSE(counts.read);
}

TEST(ParsePac, NameLineAndPrecisionFollowTheRules) {
  const std::string text = std::string(300, 'n') + Header("1", "0").substr(4) + "0.1 2.99 0.3 2\n";
  const base::Result<PacFile> extraction = ParsePac(text, kName, PacRules::kExtraction);
  const base::Result<PacFile> editor = ParsePac(text, kName, PacRules::kEditor);
  ASSERT_TRUE(extraction.ok()) << extraction.message();
  ASSERT_TRUE(editor.ok()) << editor.message();
  // The extraction keeps the whole name, while the editor cuts it to its first kPacNameChars
  // characters.
  EXPECT_EQ(extraction->name, std::string(300, 'n'));
  EXPECT_EQ(editor->name, std::string(kPacNameChars, 'n'));
  // Both results are doubles, but the extraction's value went through single precision: 0.1f
  // widened to double is about 0.1000000015, which differs from 0.1.
  EXPECT_EQ(extraction->phrases[0].t0S, static_cast<double>(0.1f));
  EXPECT_EQ(editor->phrases[0].t0S, 0.1);
  EXPECT_EQ(editor->fb, 120.0);
  EXPECT_EQ(editor->frameCount, 300);
  EXPECT_EQ(editor->step, 0.01);
}

TEST(ParsePac, PolarityOfAnAmplitudeOfZero) {
  // The amplitudes are 0, -0.1 and 0.1; the zero alone separates the rule sets, since
  // kExtractionEarlier counts it as negative.
  const std::string text = Header("0", "3") + "0.1 0.2 0 20\n0.3 0.4 -0.1 20\n0.5 0.6 0.1 20\n";
  struct Rule {
    PacRules rules;
    std::vector<int> polarity;
  };
  const Rule rules[] = {{PacRules::kExtraction, {1, -1, 1}},
                        {PacRules::kExtractionEarlier, {-1, -1, 1}},
                        {PacRules::kEditor, {1, -1, 1}}};
  for (const Rule& rule : rules) {
    // The enumerator is shown as a number to tell which rule set failed.
    SCOPED_TRACE(static_cast<int>(rule.rules));
    const base::Result<PacFile> r = ParsePac(text, kName, rule.rules);
    ASSERT_TRUE(r.ok()) << r.message();
    std::vector<int> polarity;
    for (const PacAccent& a : r->accents) polarity.push_back(a.polarity);
    EXPECT_EQ(polarity, rule.polarity);
    // The polarity does not replace the sign: a negative accent keeps its negative amplitude, and
    // the extraction's is again rounded to single precision.
    EXPECT_EQ(r->accents[1].amplitude, rule.rules == PacRules::kEditor ? -0.1 : double(-0.1f));
  }
}

// Each of the two layouts is read under both rule sets, four combinations in all, because a file
// written by one program has to open in the other.
TEST(FormatPac, EachLayoutIsReadBackByBothRuleSets) {
  PacFile file;
  file.name = "/rec/take 1";
  file.frameCount = 312;
  // Has more decimals than the editor's layout writes: it becomes 132.4568 there, about 0.000011
  // off and within the tolerance below, while the extraction's layout keeps 132.456789.
  file.fb = 132.456789;
  file.phrases = {{-0.25, 3.1, 0.4512, 2.1}, {0.9, 3.1, 0.2, 1.95}};
  file.accents = {{0.31, 0.45, 0.33, 20.0, 1}, {1.05, 1.29, -0.15, 20.0, -1}};
  for (PacLayout layout : {PacLayout::kExtraction, PacLayout::kEditor}) {
    const std::string text = FormatPac(file, layout);
    for (PacRules rules : {PacRules::kExtraction, PacRules::kEditor}) {
      // Traces the whole written text, so a failure shows the layout that was being read.
      SCOPED_TRACE(text);
      const base::Result<PacFile> back = ParsePac(text, kName, rules);
      ASSERT_TRUE(back.ok()) << back.message();
      EXPECT_EQ(back->name, file.name);
      EXPECT_EQ(back->frameCount, 312);
      EXPECT_NEAR(back->fb, file.fb, 5e-5);  // 4 decimals, or single precision
      ASSERT_EQ(back->phrases.size(), 2u);
      ASSERT_EQ(back->accents.size(), 2u);
      EXPECT_NEAR(back->phrases[1].alpha, 1.95, 1e-6);
      EXPECT_NEAR(back->accents[1].amplitude, -0.15, 1e-6);
      EXPECT_EQ(back->accents[1].polarity, -1);
    }
  }
  const std::string editorHeader =
      "/rec/take 1\n\n\n\n\n\n 312\n 2\n 2\n132.4568\n  0.01\n  0.0\n  0\n";
  const std::string extractionHeader =
      "/rec/take 1\n\n\n\n\n\n312\n2\n2\n132.456789\n0.01\n0.0\n0\n";
  EXPECT_EQ(FormatPac(file, PacLayout::kEditor).substr(0, editorHeader.size()), editorHeader);
  EXPECT_EQ(FormatPac(file, PacLayout::kExtraction).substr(0, extractionHeader.size()),
            extractionHeader);
}

}  // namespace
}  // namespace formats
