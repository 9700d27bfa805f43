// A forced aligner's folder: x.wav, a transcript x.lab and the aligned x.TextGrid. The
// transcript is no label file, so the TextGrid's labels are shown and the transcript
// stays as it is; a real label file still wins.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "io/recording.h"
#include "support/capture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(CompanionLabels, ATranscriptLabGivesWayToTheTextGrid) {
  struct Case {
    const char* name;
    std::string lab;
    std::vector<std::string> labels;
    bool fromTextGrid;
  };
  // All cases share one recording and one TextGrid, so only the content of x.lab decides the
  // outcome. The last text is a real label file: header lines closed by "#", then one line with
  // the time 0.5 and the label "own".
  const Case cases[] = {
      {"transcript", "abc def\n", {"#", "abc_def", "#"}, true},
      {"utf-8 transcript with a mark",
       "\xEF\xBB\xBFseparated words\n",
       {"#", "abc_def", "#"},
       true},
      {"label file", "separator ;\nfields 1\n#\n0.5 26 own\n", {"own"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test_support::TempDir dir("companion-labels");
    fs::copy_file(fs::path(TEST_DATA_DIR) / "wav" / "tone-220hz-1s.wav", dir.path() / "x.wav");
    fs::copy_file(fs::path(TEST_DATA_DIR) / "tierconv" / "two-tiers-point-between.TextGrid",
                  dir.path() / "x.TextGrid");
    test_support::WriteAll(dir.path() / "x.lab", c.lab);
    editor::CSpeechFrame speech;
    editor::F0Table table;
    editor::RecordingServices services;
    // The stub leaves the table empty, so loading does no pitch analysis and the test depends on
    // the labels alone.
    services.computeF0 = [](editor::F0Table&, editor::CSpeechFrame&) {};
    const editor::LoadedRecording rec =
        editor::LoadRecording((dir.path() / "x.wav").string(), speech, table, services);
    ASSERT_EQ(rec.status, 1) << rec.message;
    EXPECT_TRUE(rec.labelsLoaded);
    std::vector<std::string> labels;
    for (const editor::SegmentLabel& l : rec.labels) labels.push_back(l.text);
    EXPECT_EQ(labels, c.labels);
    // The search result is compared with the flag, so the diagnostics must name the TextGrid when
    // it was used and must not name it when x.lab won.
    EXPECT_EQ(rec.diagnostics.find("labels from " + (dir.path() / "x.TextGrid").string()) !=
                  std::string::npos,
              c.fromTextGrid)
        << rec.diagnostics;
    EXPECT_EQ(rec.diagnostics.find("not read"), std::string::npos) << rec.diagnostics;
    EXPECT_EQ(test_support::ReadAll(dir.path() / "x.lab"), c.lab);
    if (c.fromTextGrid) {
      // Index 1 is "abc_def", between the two "#" labels; a label file with the single label "own"
      // has no such entry, hence the condition.
      EXPECT_DOUBLE_EQ(rec.labels[1].timeS, 0.74);
    }
  }
}

}  // namespace
