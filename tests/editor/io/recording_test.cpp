/*
 * Exercises the path from a recording's companion files to what the editor shows: Pitch text
 * converted to f0_ascii lines, label and F0 files read into a table, and a whole recording loaded
 * with its waveform points. Tests that touch files work on copies or small written files in a
 * temporary folder, because the converted file appears beside its input. The LoadRecording tests
 * share a fixture whose services only count their calls, so a test can tell which source the F0
 * came from. Line k of an f0_ascii file stands for k * 10 ms, and many of the expected numbers
 * follow from that.
 */
#include "io/recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace editor {
namespace {

using testing::ReadAll;
using testing::TempDir;
namespace fs = std::filesystem;

const std::string kData = std::string(TEST_DATA_DIR) + "/editor/";

// A newline at the end of the text adds no empty last entry, so the size of the result is the
// number of lines written.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// The Pitch text of a few frames in the layout Praat writes; header "frames" or "frame".
std::string PitchText(const std::string& frameWord, double x1,
                      const std::vector<std::array<double, 3>>& frames) {
  // std::to_string writes six decimals, so an x1 of 0.02 appears as "0.020000". The bad-input
  // cases below search for exactly that form.
  std::string t =
      "File type = \"ooTextFile\"\nObject class = \"Pitch 1\"\n\nxmin = 0 \n"
      "xmax = 1 \nnx = " +
      std::to_string(frames.size()) + " \ndx = 0.01 \nx1 = " + std::to_string(x1) +
      " \nceiling = 400 \nmaxnCandidates = 1 \nframes []: \n";
  // The three numbers of a frame are intensity, frequency and strength, in this order. Frames are
  // numbered from 1 in the text but from 0 in the vector.
  for (std::size_t k = 0; k < frames.size(); ++k) {
    t += "    " + frameWord + " [" + std::to_string(k + 1) + "]:\n";
    t += "        intensity = " + std::to_string(frames[k][0]) + " \n";
    t += "        nCandidates = 1 \n        candidates []: \n            candidates [1]:\n";
    t += "                frequency = " + std::to_string(frames[k][1]) + " \n";
    t += "                strength = " + std::to_string(frames[k][2]) + " \n";
  }
  return t;
}

TEST(PitchToF0Ascii, PraatPitchFileLinesUpWithTheRecording) {
  TempDir dir;
  fs::copy_file(kData + "tone-step.Pitch", dir.File("tone-step.Pitch"));
  const PitchConversion r = PitchToF0Ascii(dir.File("tone-step.Pitch"));
  ASSERT_EQ(r.status, 1) << r.message;
  EXPECT_EQ(r.outputPath, dir.File("tone-step.f0_ascii"));
  EXPECT_EQ(r.frames, 127);
  EXPECT_EQ(r.leadingLines, 2);  // x1 = 0.02 s
  const std::vector<std::string> lines = Lines(ReadAll(r.outputPath));
  // 2 leading lines and 127 frames.
  ASSERT_EQ(lines.size(), 129u);
  EXPECT_EQ(lines[0], "0.000000 0.000000 0.000000 0.000000");
  // 0.3 s of silence, then 110 Hz, then 220 Hz from 0.8 s: line k stands for k * 10 ms.
  std::size_t firstVoiced = 0, firstHigh = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const double f0 = std::stod(lines[k]);
    if (f0 > 0 && firstVoiced == 0) firstVoiced = k;
    if (f0 > 165.0 && firstHigh == 0) firstHigh = k;
  }
  // One line of 10 ms is allowed either way; the extra 0.0001 keeps rounding in the product from
  // failing a difference of exactly one line.
  EXPECT_NEAR(firstVoiced * 0.01, 0.30, 0.0101);
  EXPECT_NEAR(firstHigh * 0.01, 0.80, 0.0101);
  // Compares what follows the frequency: the voiced flag, the intensity times 10000 and the
  // strength. The frequency itself is left out, as its decimals depend on the analysis.
  EXPECT_EQ(lines[firstVoiced].substr(lines[firstVoiced].find(' ')),
            " 1.000000 10000.000000 0.900000");
}

// The unvoiced first frame keeps its intensity and strength (0.25 becomes 2500) while its
// frequency and voiced flag are 0. Both header words must give the same bytes; the second round
// writes over the files of the first.
TEST(PitchToF0Ascii, FrameFieldsAndTheOldHeaderForm) {
  TempDir dir;
  for (const char* word : {"frames", "frame"}) {
    SCOPED_TRACE(word);
    const std::string pitch = dir.Write(
        "a.Pitch", PitchText(word, 0.005, {{0.25, 0.0, 0.4}, {0.5, 123.456789, 0.87654321}}));
    const PitchConversion r = PitchToF0Ascii(pitch);
    ASSERT_EQ(r.status, 1) << r.message;
    EXPECT_EQ(r.leadingLines, 1);  // round(0.5)
    EXPECT_EQ(ReadAll(r.outputPath),
              "0.000000 0.000000 0.000000 0.000000\n"
              "0.000000 0.000000 2500.000000 0.400000\n"
              "123.456787 1.000000 5000.000000 0.876543\n");  // single precision
  }
}

struct BadPitch {
  const char* name;
  std::string text;
};

TEST(PitchToF0Ascii, BadInputWritesNothing) {
  // Two valid frames, the base that several cases damage in one place, so that a refusal can be
  // put down to that one change.
  const std::string good = PitchText("frames", 0.02, {{1, 100, 0.9}, {1, 110, 0.9}});
  // The lying count claims 2000000000 frames but holds one. The cut of 30 characters falls inside
  // the last strength line, which is 37 long, so the last frame has no strength.
  const BadPitch cases[] = {
      {"empty", ""},
      {"no frame count", "File type = \"ooTextFile\"\nxmin = 0 \n"},
      {"frame count not a number", "nx = many \n"},
      {"negative frame count", "nx = -3 \n"},
      {"count that lies", PitchText("frames", 0.02, {{1, 100, 0.9}})
                              .replace(PitchText("frames", 0.02, {{1, 100, 0.9}}).find("nx = 1"), 6,
                                       "nx = 2000000000")},
      {"cut inside a frame", good.substr(0, good.size() - 30)},
      {"garbage value",
       [&] {
         std::string t = good;
         // The 15 characters "frequency = 100" are replaced and the decimals stay behind, which
         // leaves "frequency = x.000000" in the first frame.
         t.replace(t.find("frequency = 100"), 15, "frequency = x");
         return t;
       }()},
      {"x1 not a number",
       [&] {
         std::string t = good;
         t.replace(t.find("x1 = "), std::string("x1 = 0.020000").size(), "x1 = soon");
         return t;
       }()},
      {"x1 negative", PitchText("frames", -1.0, {{1, 100, 0.9}})},
      {"x1 huge",
       [&] {
         std::string t = good;
         // 1e300 is a readable number, but at 0.01 s a line it would ask for about 1e302 leading
         // lines.
         t.replace(t.find("x1 = "), std::string("x1 = 0.020000").size(), "x1 = 1e300");
         return t;
       }()},
      {"binary", std::string("\0\xff\x01nx = 2\n\0\0", 13)},
  };
  TempDir dir;
  for (const BadPitch& c : cases) {
    SCOPED_TRACE(c.name);
    // An output from earlier is put in place before each case. It must come through unchanged, so
    // a conversion has to refuse the input before it opens the output for writing.
    dir.Write("b.f0_ascii", "old\n");
    const PitchConversion r = PitchToF0Ascii(dir.Write("b.Pitch", c.text));
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.message.empty());
    EXPECT_EQ(ReadAll(dir.File("b.f0_ascii")), "old\n");
  }
  EXPECT_EQ(PitchToF0Ascii(dir.File("missing.Pitch")).status, 0);
  EXPECT_FALSE(fs::exists(dir.File("missing.f0_ascii")));
  EXPECT_EQ(PitchToF0Ascii(dir.Write("noext", good)).status, 0);
  // The dot in the folder name is not taken for an extension. A path without one gives an empty
  // output path, and the conversion of such a file fails.
  EXPECT_EQ(F0AsciiPathFor("/a.b/noext"), "");
  EXPECT_EQ(F0AsciiPathFor("/a/s1.Pitch"), "/a/s1.f0_ascii");
}

// Labels start after the "#" line. Of the rows there, the blank one is skipped without a warning,
// "bad line" is counted in the warning, "1.1 26" becomes a label with empty text, the CR before a
// line end is dropped, and the last row counts although no newline ends it.
TEST(ReadLabelsAndF0, LabelsAndRows) {
  TempDir dir;
  const std::string lab =
      dir.Write("a.lab",
                "separator ;\nfields 1\n#\n0.120000 26 #\n0.450000 26 a_blue\n\n"
                "0.980000 26 line\r\n1.1 26\nbad line\n1.197 26 #");
  std::string f0;
  // Row k holds 100 + k Hz, so row 99 at 0.99 s must read 199 Hz; a row lost or added on the way
  // would show there.
  for (int k = 0; k < 100; ++k) f0 += std::to_string(100 + k) + " 1 1000 0.9\n";
  f0 += "\n120 1 1000 0.9\n";  // after the first empty line: not read
  const std::string f0Path = dir.Write("a.f0_ascii", f0);
  F0Table table;
  // A value other than the default, so that the check for 80 below can tell a reset from a table
  // left as it was.
  table.minF0Hz = 60.0;
  const LabelsAndF0 r = ReadLabelsAndF0(lab, f0Path, table);
  EXPECT_TRUE(r.labelsLoaded);
  EXPECT_TRUE(r.f0FromFile);
  ASSERT_EQ(r.labels.size(), 5u);
  EXPECT_EQ(r.labels[1].timeS, 0.45);
  EXPECT_EQ(r.labels[1].text, "a_blue");
  EXPECT_EQ(r.labels[2].text, "line");
  EXPECT_EQ(r.labels[3].text, "");
  EXPECT_EQ(r.labels[4].timeS, 1.197);
  EXPECT_NE(r.warning.find("1 label lines not read"), std::string::npos) << r.warning;
  ASSERT_EQ(table.RowCount(), 100u);
  EXPECT_EQ(table.ValueColumnCount(), 2);
  EXPECT_EQ(table.minF0Hz, 80.0);  // parameters reset
  EXPECT_DOUBLE_EQ(table.TimeAt(99), 0.99);
  EXPECT_EQ(table.F0At(99), 199.0);
}

// A line that is no number, negative, not finite or too large for a double still takes up its row,
// with 0 for unvoiced. Dropping it would move all later rows 10 ms earlier.
TEST(ReadLabelsAndF0, BadF0LinesAreUnvoicedAndMissingFilesChangeNothing) {
  TempDir dir;
  F0Table table;
  ReadLabelsAndF0(dir.File("none.lab"), dir.Write("a.f0_ascii", "110 1\nabc\n-5 0\nnan\n1e999\n"),
                  table);
  ASSERT_EQ(table.RowCount(), 5u);
  EXPECT_EQ(table.F0At(0), 110.0);
  for (std::size_t j = 1; j < 5; ++j) EXPECT_EQ(table.F0At(j), 0.0);

  // Neither file exists, so the five rows of the previous read must still be there.
  const LabelsAndF0 none = ReadLabelsAndF0(dir.File("none.lab"), dir.File("none.f0"), table);
  EXPECT_FALSE(none.labelsLoaded);
  EXPECT_FALSE(none.f0FromFile);
  EXPECT_EQ(table.RowCount(), 5u);

  // An empty F0 file still counts as read: an empty table, no computation.
  const LabelsAndF0 empty =
      ReadLabelsAndF0(dir.Write("short.lab", "a\n"), dir.Write("e.f0_ascii", ""), table);
  EXPECT_TRUE(empty.f0FromFile);
  // The label file has no "#" line, so it counts as loaded but yields no labels.
  EXPECT_TRUE(empty.labelsLoaded);
  EXPECT_TRUE(empty.labels.empty());
  EXPECT_EQ(table.RowCount(), 0u);
}

// CR-only line ends made the whole file the first header line, and UTF-16 text gave no
// number: both lost every label without a word.
TEST(ReadLabelsAndF0, CrOnlyAndUtf16LabelFiles) {
  TempDir dir;
  // The byte order mark of little-endian UTF-16. The loop then writes each ASCII character as its
  // own byte followed by a zero byte.
  std::string utf16 = "\xFF\xFE";
  for (char ch : std::string("separator ;\nfields 1\n#\n0.45 26 a_blue\n")) {
    utf16 += ch;
    utf16 += '\0';
  }
  for (const std::string& text :
       {std::string("separator ;\rfields 1\r#\r0.45 26 a_blue\r"), utf16}) {
    F0Table table;
    const LabelsAndF0 r = ReadLabelsAndF0(dir.Write("a.lab", text), dir.File("none"), table);
    ASSERT_EQ(r.labels.size(), 1u);
    EXPECT_EQ(r.labels[0].text, "a_blue");
    EXPECT_EQ(r.labels[0].timeS, 0.45);
    EXPECT_EQ(r.warning, "");
  }
}

// How often LoadRecording called each service.
struct Calls {
  int ensurePraat = 0, requestPitch = 0, computeF0 = 0;
};

// The lambdas hold a reference to calls, which must outlive the returned services. A service not
// set here keeps its RecordingServices default; the TextGrid test relies on that for its labels.
RecordingServices Recorder(Calls& calls) {
  RecordingServices s;
  s.ensurePraat = [&calls] { ++calls.ensurePraat; };
  s.requestPitch = [&calls](const std::string&) { ++calls.requestPitch; };
  s.computeF0 = [&calls](F0Table& t, CSpeechFrame&) {
    ++calls.computeF0;
    t.SetColumns(1);
    t.SetRows(3);
  };
  return s;
}

// Copy renames a fixture, so a test decides by the names it picks which companions a recording
// has: files with the same stem in the same folder.
class LoadRecordingTest : public ::testing::Test {
 protected:
  std::string Copy(const std::string& from, const std::string& to) {
    fs::copy_file(kData + from, dir.File(to));
    return dir.File(to);
  }
  TempDir dir;
  CSpeechFrame speech;
  F0Table table;
  Calls calls;
  std::ostringstream report;
  void SetUp() override { speech.SetReportStream(&report); }
};

TEST_F(LoadRecordingTest, PitchFileBecomesF0AsciiAndTextGridBecomesLabels) {
  const std::string wav = Copy("blue-line.wav", "s1.wav");
  Copy("blue-line.Pitch", "s1.Pitch");
  Copy("blue-line.TextGrid", "s1.TextGrid");
  const LoadedRecording r = LoadRecording(wav, speech, table, Recorder(calls));
  ASSERT_EQ(r.status, 1) << r.message;
  EXPECT_EQ(calls.ensurePraat, 1);
  // s1.Pitch is already there, so there is nothing to request, and its conversion makes the
  // tracker unnecessary.
  EXPECT_EQ(calls.requestPitch, 0);
  EXPECT_EQ(calls.computeF0, 0);
  EXPECT_EQ(r.wavDir, dir.path().string());
  EXPECT_EQ(r.wavTitle, "s1");
  EXPECT_TRUE(r.f0FromFile);
  EXPECT_TRUE(r.labelsLoaded);
  ASSERT_EQ(r.labels.size(), 4u);
  EXPECT_EQ(r.labels[1].text, "a_blue");
  EXPECT_NEAR(r.labels[1].timeS, 0.45, 1e-6);
  // 116 frames from x1 = 0.0237 s: two leading unvoiced lines.
  EXPECT_EQ(Lines(ReadAll(dir.File("s1.f0_ascii"))).size(), 118u);
  ASSERT_EQ(table.RowCount(), 118u);
  ASSERT_EQ(r.f0TimesS.size(), 118u);
  // Unvoiced rows hold 0 here in place of a logarithm, since ln 0 is not finite. Row 2 is the
  // first frame of the Pitch file.
  EXPECT_EQ(r.f0LnValues[0], 0.0);
  EXPECT_NEAR(r.f0LnValues[2], std::log(97.568770), 1e-5);
  EXPECT_EQ(speech.SamplesPerSecond(), 16000u);
  EXPECT_EQ(speech.FrameLengthS(), 0.04);
  EXPECT_EQ(speech.GetWindowType(), CSpeechFrame::kHann);
  // The waveform has one point for every 16 samples: point 1 is sample 16 at 1 ms, point 3 is
  // sample 48. A remainder of fewer than 16 samples gives no point.
  const std::size_t points = speech.SampleCount() / 16;
  ASSERT_EQ(r.waveTimesS.size(), points);
  EXPECT_EQ(r.waveTimesS[1], 16.0 / 16000.0);
  EXPECT_EQ(r.waveValues[3], speech.Signal()[48]);
  EXPECT_EQ(r.lastWaveTimeS, 16.0 * (points - 1) / 16000.0);
}

// The f0_ascii file is enough for the table, so the tracker stays idle. Pitch is requested all the
// same because s1.Pitch is absent, and the existing file must keep its exact bytes.
TEST_F(LoadRecordingTest, ExistingF0AsciiIsReadUnchangedAndPitchIsStillRequested) {
  const std::string wav = Copy("blue-line.wav", "s1.wav");
  const std::string f0 = dir.Write("s1.f0_ascii", "100 1 1 1\n0 0 0 0\n120 1 1 1\n");
  const LoadedRecording r = LoadRecording(wav, speech, table, Recorder(calls));
  ASSERT_EQ(r.status, 1);
  EXPECT_EQ(calls.ensurePraat, 1);
  EXPECT_EQ(calls.requestPitch, 1);
  EXPECT_EQ(calls.computeF0, 0);
  EXPECT_EQ(ReadAll(f0), "100 1 1 1\n0 0 0 0\n120 1 1 1\n");
  EXPECT_FALSE(r.labelsLoaded);
  EXPECT_FALSE(fs::exists(dir.File("s1.lab")));
  EXPECT_EQ(r.f0LnValues, (std::vector<double>{std::log(100.0), 0.0, std::log(120.0)}));
}

TEST_F(LoadRecordingTest, WithoutF0FilesTheTrackerRuns) {
  const std::string wav = Copy("blue-line.wav", "take.2.flac");  // another extension
  const LoadedRecording r = LoadRecording(wav, speech, table, Recorder(calls));
  ASSERT_EQ(r.status, 1);
  // Only the last extension is taken off, so the stem is "take.2" and not "take".
  EXPECT_EQ(r.companions.pitch, dir.File("take.2.Pitch"));
  EXPECT_EQ(calls.requestPitch, 1);
  EXPECT_EQ(calls.computeF0, 1);
  EXPECT_FALSE(r.f0FromFile);
  // The tracker's result goes into the table and is not written beside the recording.
  EXPECT_FALSE(fs::exists(dir.File("take.2.f0_ascii")));
  EXPECT_EQ(r.f0TimesS.size(), 3u);
}

TEST_F(LoadRecordingTest, BuiltInTrackerByDefault) {
  const std::string wav = Copy("tone-step.wav", "step.wav");
  // With computeF0 unset, LoadRecording falls back on the built-in tracker.
  RecordingServices none;
  none.textGridToLab = [](const std::string&) { return 0; };
  const LoadedRecording r = LoadRecording(wav, speech, table, none);
  ASSERT_EQ(r.status, 1);
  EXPECT_FALSE(r.f0FromFile);
  ASSERT_EQ(table.RowCount(), 130u);  // 1.3 s in 10 ms steps
  EXPECT_EQ(table.ColumnName(1), "f0_hz");
  // Row 55 is 0.55 s, well inside the 110 Hz part, and row 105 is 1.05 s, inside the 220 Hz part;
  // both stay clear of the step at 0.8 s.
  EXPECT_NEAR(table.F0At(55), 110.0, 2.0);
  EXPECT_NEAR(table.F0At(105), 220.0, 4.0);
  EXPECT_EQ(r.f0LnValues[10], 0.0);        // silence
  EXPECT_EQ(speech.FrameLengthS(), 0.04);  // framing put back
}

TEST_F(LoadRecordingTest, UnreadableWavKeepsTheOpenRecording) {
  const std::string wav = Copy("blue-line.wav", "s1.wav");
  dir.Write("s1.f0_ascii", "100 1 1 1\n");
  ASSERT_EQ(LoadRecording(wav, speech, table, Recorder(calls)).status, 1);
  const unsigned samples = speech.SampleCount();
  // No bytes, a header cut after its first tag, zeros, and a 44-byte header followed by 20 bytes,
  // which is fewer samples than one waveform point takes.
  const std::string bad[] = {"", "RIFF", std::string(100, '\0'),
                             ReadAll(wav).substr(0, 44 + 20)};  // 10 samples only
  for (const std::string& text : bad) {
    const std::string path = dir.Write("bad.wav", text);
    const LoadedRecording r = LoadRecording(path, speech, table, Recorder(calls));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.message.find("Cannot read the recording " + path), std::string::npos) << r.message;
    // The failed load must leave both the samples and the one-row table of s1 in place, so the
    // editor can go on with the recording it has open.
    EXPECT_EQ(speech.SampleCount(), samples);
    EXPECT_EQ(table.RowCount(), 1u);
  }
  EXPECT_FALSE(fs::exists(dir.File("bad.lab")));
}

// The six ticks are evenly spaced in ln Hz from 50 to 450, so each is 9^(1/5), about 1.552, times
// the one before: 50 * 1.552 = 77.6. The values are logarithms, the texts Hz.
TEST(F0PanelTicks, Texts) {
  const std::array<AxisTick, 6> ticks = F0PanelTicks();
  const char* texts[] = {"50.0", "77.6", "120.4", "186.9", "290.0", "450.0"};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(ticks[k].text, texts[k]);
  EXPECT_DOUBLE_EQ(ticks[0].value, std::log(50.0));
  EXPECT_DOUBLE_EQ(ticks[5].value, std::log(450.0));
}

}  // namespace
}  // namespace editor
