/*
 * Exercises replacing, reading and comparing files on a real file system, each test in a temporary
 * folder of its own. Results are read back through plain streams, stat and a count of folder
 * entries, so that the checks do not lean on the functions under test. Write failures are provoked
 * by a file size limit held for one block, after which the old content must still be there.
 */
#include "base/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/write_failure.h"

namespace base {
namespace {

namespace fs = std::filesystem;

// Gives an empty string for a file that cannot be opened as well, so a match with "" does not
// prove that the file exists.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts files and folders directly inside `dir`, without descending; a temporary file left beside
// the target would raise the count.
std::size_t EntriesIn(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

TEST(ReplaceFile, WritesNewAndReplacesOldFilesWithoutLeftovers) {
  ScopedTempDir dir("files-test");
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.File("take.PAC");
  ASSERT_TRUE(ReplaceFile(path, "first\n").ok());
  EXPECT_EQ(Slurp(path), "first\n");
  ASSERT_TRUE(ReplaceFile(path, std::string(200000, 'x')).ok());
  EXPECT_EQ(Slurp(path).size(), 200000u);
  // Empty content must still leave a file; the entry count below tells an empty file from a
  // missing one.
  ASSERT_TRUE(ReplaceFile(path, "").ok());
  EXPECT_EQ(Slurp(path), "");
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(ReplaceFile, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirMode) {
  ScopedTempDir dir("files-test");
  // The umask belongs to the whole process, so the old one is put back right after the write. A
  // new file gets 0666 & ~027 = 0640.
  const mode_t old = umask(027);
  ASSERT_TRUE(ReplaceFile(dir.File("new"), "a").ok());
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat(dir.File("new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // 0604 is neither the 0640 from before nor the 0644 of the common umask 022, so finding it again
  // shows that the mode was carried over.
  ASSERT_EQ(chmod(dir.File("new").c_str(), 0604), 0);
  ASSERT_TRUE(ReplaceFile(dir.File("new"), "b").ok());
  ASSERT_EQ(stat(dir.File("new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
}

TEST(ReplaceFile, AFailedWriteKeepsTheOldFile) {
  ScopedTempDir dir("files-test");
  const std::string path = dir.File("take.PAC");
  ASSERT_TRUE(ReplaceFile(path, "old\n").ok());
  {
    // 5000 bytes against a limit of 1000 make the write fail partway, not at the opening of the
    // file.
    test_support::FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.Active());
    const Status s = ReplaceFile(path, std::string(5000, 'x'));
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.kind(), ErrorKind::kIo);
    EXPECT_EQ(s.message(), "Cannot write " + path + ": " + s.cause());
    EXPECT_FALSE(s.cause().empty());
  }
  EXPECT_EQ(Slurp(path), "old\n");
  // One entry means that the failed attempt left no partial file beside the old one.
  EXPECT_EQ(EntriesIn(dir.path()), 1u);

  const Status noFolder = ReplaceFile(dir.File("no/such/x"), "a");
  EXPECT_EQ(noFolder.message(),
            "Cannot write " + dir.File("no/such/x") + ": No such file or directory");
  EXPECT_FALSE(ReplaceFile("", "a").ok());
}

TEST(ReplacingFile, CommitsOnlyWhatWasFullyWritten) {
  ScopedTempDir dir("files-test");
  const std::string path = dir.File("table.txt");
  ASSERT_TRUE(ReplaceFile(path, "old").ok());
  {
    // Destroyed without Commit, so the text written to it must not reach `path`.
    ReplacingFile abandoned(path);
    ASSERT_NE(abandoned.file(), nullptr);
    std::fputs("never", abandoned.file());
  }
  EXPECT_EQ(Slurp(path), "old");
  {
    test_support::FileSizeLimit limit(100);
    ReplacingFile big(path);
    // Writes 10000 bytes against a limit of 100. The results of fputs are ignored because stdio
    // buffers the text and may report the error late; Commit has to notice it.
    for (int i = 0; i < 1000; ++i) std::fputs("0123456789", big.file());
    EXPECT_FALSE(big.Commit());
  }
  EXPECT_EQ(Slurp(path), "old");
  // Still alive during the checks below, so it is Commit and not the destructor that puts the new
  // content in place and leaves a single entry.
  ReplacingFile good(path);
  std::fputs("new", good.file());
  EXPECT_TRUE(good.Commit());
  EXPECT_EQ(Slurp(path), "new");
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
  EXPECT_EQ(ReplacingFile(dir.File("no/such/x")).file(), nullptr);
}

TEST(ReadWholeFile, ReadsFilesAndPipesUpToTheLimit) {
  ScopedTempDir dir("files-test");
  // The explicit length 3 keeps the zero byte; a plain literal would end after "x".
  ASSERT_TRUE(ReplaceFile(dir.File("a"), std::string("x\0y", 3)).ok());
  const Result<std::string> a = ReadWholeFile(dir.File("a"));
  ASSERT_TRUE(a.ok()) << a.message();
  EXPECT_EQ(*a, std::string("x\0y", 3));

  struct Case {
    const char* name;
    std::string path;
    std::size_t limit;
    ErrorKind kind;
    std::string message;
  };
  // File "a" holds 3 bytes, one over its limit of 2. /dev/zero never ends and has no useful size
  // to ask for, so the limit must be applied while reading.
  const Case cases[] = {
      {"missing", dir.File("none"), 100, ErrorKind::kNotFound,
       "Cannot open " + dir.File("none") + ": No such file or directory"},
      {"folder", dir.path().string(), 100, ErrorKind::kIo, "Cannot read " + dir.path().string()},
      {"over the limit", dir.File("a"), 2, ErrorKind::kTooLarge, dir.File("a") + " is too large"},
      {"endless device", "/dev/zero", 1 << 20, ErrorKind::kTooLarge, "/dev/zero is too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<std::string> r = ReadWholeFile(c.path, c.limit);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.status().kind(), c.kind);
    EXPECT_EQ(r.message(), c.message);
  }
}

TEST(SameFile, SeesOneFileUnderEveryName) {
  ScopedTempDir dir("files-test");
  ASSERT_TRUE(dir.ok());
  const std::string file = dir.File("take.wav");
  ASSERT_TRUE(ReplaceFile(file, "RIFF").ok());
  // Same bytes as take.wav, so a comparison by content would wrongly call the two files one.
  ASSERT_TRUE(ReplaceFile(dir.File("other.wav"), "RIFF").ok());
  fs::create_hard_link(file, dir.File("hard.wav"));
  fs::create_symlink(file, dir.File("soft.wav"));
  fs::create_symlink(dir.File("missing.wav"), dir.File("dangling.wav"));
  // Must exist for "sub/../take.wav" to resolve, since the system looks up each part of a path in
  // turn.
  fs::create_directory(dir.File("sub"));
  const struct {
    const char* name;
    std::string other;
    bool same;
  } cases[] = {
      {"itself", file, true},
      {"./ and ..", dir.File("sub/../take.wav"), true},
      {"hard link", dir.File("hard.wav"), true},
      {"symbolic link", dir.File("soft.wav"), true},
      {"another file with the same content", dir.File("other.wav"), false},
      {"a file that does not exist", dir.File("missing.wav"), false},
      {"a dangling link", dir.File("dangling.wav"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SameFile(file, c.other), c.same);
    // The answer must not depend on the order of the arguments, also when just one of them exists.
    EXPECT_EQ(SameFile(c.other, file), c.same);
  }
  // Equal names are not enough: a file that does not exist is not the same as itself.
  EXPECT_FALSE(SameFile(dir.File("missing.wav"), dir.File("missing.wav")));
}

TEST(ScopedTempDir, RemovesItselfWithWhatItHolds) {
  fs::path kept;
  {
    ScopedTempDir dir("files-test");
    // A copy of the path, needed once `dir` is gone.
    kept = dir.path();
    fs::create_directories(kept / "a/b");
    std::ofstream(kept / "a/b/c") << "x";
    EXPECT_TRUE(fs::is_directory(kept));
  }
  EXPECT_FALSE(fs::exists(kept));
}

}  // namespace
}  // namespace base

// Shares its suite name with the test above, so its test name has to differ. Here the links carry
// another extension than their target, which must not affect the answer.
TEST(SameFile, OneFileByEveryName) {
  const base::ScopedTempDir dir("same-file");
  const std::string a = dir.File("a.TextGrid");
  // The temporary stream closes at the end of the statement, so the file exists before the hard
  // link to it is made.
  std::ofstream(a) << "x";
  std::ofstream(dir.File("b.TextGrid")) << "x";
  std::filesystem::create_symlink(a, dir.File("link.lab"));
  std::filesystem::create_hard_link(a, dir.File("hard.lab"));
  std::filesystem::create_directory(dir.File("sub"));
  struct Case {
    std::string other;
    bool same;
  };
  const Case cases[] = {
      {a, true},
      {dir.File("sub/../a.TextGrid"), true},
      {dir.File("./a.TextGrid"), true},
      {dir.File("link.lab"), true},
      {dir.File("hard.lab"), true},
      {dir.File("b.TextGrid"), false},
      {dir.File("none.lab"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.other);
    EXPECT_EQ(base::SameFile(a, c.other), c.same);
  }
  EXPECT_FALSE(base::SameFile(dir.File("none.lab"), dir.File("none.lab")));
}
