#include "base/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

// Every path rule of the toolkit in one table: the run's base name (any dot of the file
// name, as Conturon and the label files use it) and a recording's base (a leading dot is
// a hidden file), with the companion names built on the latter.
TEST(PathRules, BaseNamesUnderBothDotRules) {
  struct Case {
    const char* path;
    const char* anyDot;      // nullptr: no extension
    const char* notLeading;  // nullptr: no extension
  };
  const Case cases[] = {
      {"/rec/s1.wav", "/rec/s1", "/rec/s1"},
      {"/rec/s1.WAV", "/rec/s1", "/rec/s1"},
      {"s1.a.wav", "s1.a", "s1.a"},
      {"/take.2/s1", nullptr, nullptr},
      {"take.2/", nullptr, nullptr},
      {"/rec/.wav", "/rec/", nullptr},
      {"/rec/.hidden.wav", "/rec/.hidden", "/rec/.hidden"},
      {"x.", "x", "x"},
      {"x", nullptr, nullptr},
      {"", nullptr, nullptr},
      {".", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto any = ExtensionDot(c.path, DotRule::kAnyDot);
    const auto hidden = ExtensionDot(c.path, DotRule::kNotLeading);
    EXPECT_EQ(any.has_value(), c.anyDot != nullptr);
    EXPECT_EQ(hidden.has_value(), c.notLeading != nullptr);
    EXPECT_EQ(WithoutExtension(c.path, DotRule::kAnyDot), c.anyDot ? c.anyDot : c.path);
    EXPECT_EQ(RecordingBase(c.path), c.notLeading ? c.notLeading : c.path);
  }
}

TEST(PathRules, FoldersNamesAndExtensions) {
  EXPECT_EQ(FileName("/rec/s1.wav"), "s1.wav");
  EXPECT_EQ(FileName("s1.wav"), "s1.wav");
  EXPECT_EQ(FileName("/rec/"), "");
  EXPECT_EQ(ParentDir("/rec/s1.wav"), "/rec");
  EXPECT_EQ(ParentDir("/s1.wav"), "/");
  EXPECT_EQ(ParentDir("s1.wav"), "");
  EXPECT_EQ(RecordingTitle("/rec/s1.wav"), "s1");
  EXPECT_EQ(RecordingTitle("/rec/.hidden"), ".hidden");
  EXPECT_EQ(WithExtension("/a.b/x", "PAC", DotRule::kNotLeading), "/a.b/x.PAC");
  EXPECT_EQ(WithExtension("/a/x.wav", "f0_ascii", DotRule::kNotLeading), "/a/x.f0_ascii");
  EXPECT_EQ(WithExtension("/a/.wav", "f0_ascii", DotRule::kNotLeading), "/a/.wav.f0_ascii");
  EXPECT_EQ(WithExtension("/a/.wav", "PAC", DotRule::kAnyDot), "/a/.PAC");
}

// What one program writes for a recording, another finds: the companions of x.wav and
// of its f0_ascii file share the base, also for a name that starts with a dot.
TEST(PathRules, CompanionsShareTheRecordingsBase) {
  for (const char* wav : {"/rec/s1.wav", "/rec/.wav", "/a.b/take", "rel/s 1.flac"}) {
    SCOPED_TRACE(wav);
    const CompanionPaths p = CompanionsOf(wav);
    const std::string base = RecordingBase(wav);
    EXPECT_EQ(p.pitch, base + ".Pitch");
    EXPECT_EQ(p.f0Ascii, base + ".f0_ascii");
    EXPECT_EQ(p.label, base + ".lab");
    EXPECT_EQ(p.textGrid, base + ".TextGrid");
    EXPECT_EQ(p.pac, base + ".PAC");
    EXPECT_EQ(p.pitchTier, base + ".PitchTier");
    EXPECT_EQ(p.toneCsv, base + "_tone.csv");
    EXPECT_EQ(p.phraseCsv, base + "_phrase.csv");
    EXPECT_EQ(p.paramCsv, base + "_param.csv");
    // The extraction run on the f0_ascii companion writes the PAC companion.
    EXPECT_EQ(WithExtension(p.f0Ascii, "PAC", DotRule::kAnyDot), p.pac);
  }
}

}  // namespace
}  // namespace base
