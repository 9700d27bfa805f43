// Writers that replace a file, when the write fails half-way: the old file stays whole,
// no temporary file is left, and the caller gets a message. Writes are made to fail by a
// file size limit and by a full file system (see tests/write_failure.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "io/pac_file.h"
#include "io/pitch_tier.h"
#include "io/recording.h"
#include "io/safe_write.h"
#include "support/temp_dir.h"
#include "support/write_failure.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using test_support::FileSizeLimit;
using test_support::FolderNames;
using test_support::FullFolder;
using testing::ReadAll;

// At 12 bytes it fits under the 200-byte limit used below, and none of the writers produces it, so
// finding it again means the target was not replaced.
const std::string kOld = "old content\n";

// The 80 commands give 80 rows of 33 bytes, 2640 bytes of PAC text, far above the 200-byte limit.
ModelParams ManyCommands() {
  ModelParams m;
  m.Fb = 120.0;
  for (int i = 0; i < 40; ++i) {
    m.phrases.InsertFull(PhraseCmd{0.1 * i, 0.1 * i + 3.0, 0.3, 2.0});
    m.tones.InsertFull(ToneCmd{0.1 * i, 0.1 * i + 0.05, 0.2, 0.0, 0.0, 0.0, 20.0});
  }
  m.frameCount = 500;
  return m;
}

// A Pitch file of 60 frames (about 10 KB of f0_ascii).
std::string PitchFile() {
  std::ostringstream s;
  s << "File type = \"ooTextFile\"\nObject class = \"Pitch 1\"\n\nxmin = 0 \nxmax = 0.6 \n"
       "nx = 60 \ndx = 0.01 \nx1 = 0.005 \nceiling = 600 \nmaxnCandidates = 1 \nframes []: \n";
  // The loop count has to agree with nx = 60 in the header, and 60 frames of 0.01 s make up the
  // xmax of 0.6.
  for (int k = 1; k <= 60; ++k) {
    s << "    frames [" << k << "]:\n        intensity = 0.5 \n        nCandidates = 1 \n"
      << "        candidates []: \n            candidates [1]:\n"
      << "                frequency = " << 100 + k << " \n                strength = 0.9 \n";
  }
  return s.str();
}

// One writer: prepares its inputs in dir (before the writes fail), then writes the file
// `target` in dir and returns a message (empty on success).
struct Writer {
  // Besides labelling the trace, the name becomes a folder name in the full file system test, so
  // it must be usable as one.
  const char* name;
  const char* target;
  std::function<void(const fs::path& dir)> prepare;
  std::function<std::string(const fs::path& dir)> write;
};

// Each write function turns its own result type into one string, so a single check serves all
// writers. PitchToF0Ascii gets only the path of the Pitch file and writes its target beside it,
// which is why that file has to be prepared first.
std::vector<Writer> Writers() {
  return {
      {"PAC file", "take.PAC", [](const fs::path&) {},
       [](const fs::path& dir) {
         const FileResult r = WritePacFile((dir / "take.PAC").string(), ManyCommands());
         return r.status == 1 ? std::string() : r.message;
       }},
      {"PitchTier", "take.PitchTier", [](const fs::path&) {},
       [](const fs::path& dir) {
         std::ostringstream out;
         const FileResult r =
             WritePitchTier((dir / "take.PitchTier").string(), ManyCommands(), 200, 0.0, 2.0, out);
         return r.status == 1 ? std::string() : r.message;
       }},
      {"f0_ascii from a Pitch file", "take.f0_ascii",
       [](const fs::path& dir) { WriteFileReplacing((dir / "take.Pitch").string(), PitchFile()); },
       [](const fs::path& dir) {
         const PitchConversion r = PitchToF0Ascii((dir / "take.Pitch").string());
         return r.status == 1 ? std::string() : r.message;
       }},
  };
}

// `before` must be listed after the inputs and the old file are in place. Comparing the whole
// listing then catches both an added temporary file and a lost input.
void ExpectOldFileKept(const Writer& w, const fs::path& dir,
                       const std::vector<std::string>& before) {
  const std::string message = w.write(dir);
  EXPECT_NE(message, "") << "the write was expected to fail";
  EXPECT_NE(message.find(w.target), std::string::npos) << message;
  EXPECT_EQ(ReadAll((dir / w.target).string()), kOld);
  EXPECT_EQ(FolderNames(dir), before) << "a temporary file was left";
}

TEST(WritersFault, FileSizeLimitKeepsTheOldFile) {
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    testing::TempDir dir;
    w.prepare(dir.path());
    dir.Write(w.target, kOld);
    const std::vector<std::string> before = FolderNames(dir.path());
    {
      // The limit lives only in this block. Inputs, old file and listing come before it, because
      // writing them could fail under it too.
      FileSizeLimit limit(200);
      ASSERT_TRUE(limit.Active());
      ExpectOldFileKept(w, dir.path(), before);
    }
    // The same write with the same inputs now succeeds, so the failure above came from the limit.
    // The size check proves that the output is really longer than 200 bytes; a shorter one would
    // never have hit the limit.
    ASSERT_EQ(w.write(dir.path()), "");
    EXPECT_GT(fs::file_size(dir.path() / w.target), 200u);
    EXPECT_EQ(FolderNames(dir.path()), before);
  }
}

TEST(WritersFault, FullFileSystemKeepsTheOldFile) {
  FullFolder full;
  if (!full.Mounted()) GTEST_SKIP() << full.Reason();
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    const fs::path dir = full.Path() / w.name;
    fs::create_directory(dir);
    w.prepare(dir);
    ASSERT_EQ(WriteFileReplacing((dir / w.target).string(), kOld), "");
    const std::vector<std::string> before = FolderNames(dir);
    // Filled only after the old file is written, since that step needs free space itself.
    full.Fill();
    ExpectOldFileKept(w, dir, before);
    full.Empty();
    EXPECT_EQ(w.write(dir), "");
    EXPECT_NE(ReadAll((dir / w.target).string()), kOld);
    // Gives the space back before the next writer prepares its files.
    fs::remove_all(dir);
  }
}

TEST(WritersFault, APacFileNameWithALineBreakIsRefused) {
  // The name goes into line 1 of the file; a line break would split it.
  const testing::TempDir dir;
  for (const std::string name : {"take\none.PAC", "take\rone.PAC", "folder\n/take.PAC"}) {
    SCOPED_TRACE(name);
    const fs::path path = dir.path() / name;
    // Makes sure the parent exists, so that a missing folder cannot be the cause of the refusal.
    fs::create_directories(path.parent_path());
    const FileResult result = WritePacFile(path.string(), ManyCommands());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.message, "The PAC file \"" + path.string() +
                                  "\" was not written: its name holds a line break, which would "
                                  "split the first line of the file. Choose a name without one.");
    EXPECT_FALSE(fs::exists(path));
    // The refusal comes before any file is made, temporary ones included.
    EXPECT_TRUE(FolderNames(path.parent_path()).empty());
  }
}

}  // namespace
}  // namespace editor
