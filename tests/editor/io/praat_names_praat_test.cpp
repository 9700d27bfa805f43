// Recordings with names that Praat would read as script text, opened and resynthesised
// through the real Praat: a name never runs a command. Names Praat can open work as
// any other; names with what Praat takes for a line break are refused with a message
// that says which character.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/model_params.h"
#include "io/pac_file.h"
#include "io/praat_link.h"
#include "io/praat_resynthesis.h"
#include "io/recording.h"
#include "io/speech_frame.h"
#include "praat_session.h"

namespace {

using namespace editor;
using base::FindOnPath;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_praat::PraatSession;

// A command that leaves a marker file in Praat's home folder (no '/', so that it fits in
// a file name).
std::string Marker(int k) { return "runSystem: \"cd; touch pw-marker-" + std::to_string(k) + "\""; }

struct NameCase {
  const char* name;
  std::string title;    // the recording is title + ".wav"
  const char* refusal;  // nullptr: opens; else a part of the refusal message
};

std::vector<NameCase> Cases() {
  return {
      {"line separator", "a\xe2\x80\xa8" + Marker(0), "U+2028, the line separator"},
      {"paragraph separator", "b\xe2\x80\xa9" + Marker(1), "U+2029, the paragraph separator"},
      {"next line", "c\xc2\x85" + Marker(2), "U+0085, a control character"},
      {"line feed", "d\n" + Marker(3), "U+000A, a control character"},
      {"a single quote pair", "it's 'homeDirectory$' 'x'", nullptr},
      {"dollar", "$HOME $(cd; touch pw-marker-5) ${x}", nullptr},
      {"backticks", "`cd; touch pw-marker-6`", nullptr},
      {"a command without a line break", "e " + Marker(7), nullptr},
      {"double quotes", "say \"hi\" \"\"", nullptr},
  };
}

unsigned Samples(const fs::path& path) {
  CSpeechFrame speech;
  std::ostringstream report;
  speech.SetReportStream(&report);
  return speech.ReadWAV(path.string()) == 1 ? speech.SampleCount() : 0;
}

// A PitchTier of a flat 120 Hz over the recording.
void WriteFlatTier(const fs::path& path, double xmaxS) {
  std::ofstream out(path);
  char text[256];
  std::snprintf(text, sizeof text,
                "File type = \"ooTextFile\"\nObject class = \"PitchTier\"\n\nxmin = 0 \n"
                "xmax = %.6f \npoints: size = 2 \npoints [1]:\n    number = 0 \n    value = 120 \n"
                "points [2]:\n    number = %.6f \n    value = 120 \n",
                xmaxS, xmaxS);
  out << text;
}

class PraatNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.ok()) << session.error() << "\n" << session.Logs();
    speech = session.dir() / "speech.wav";
    ASSERT_EQ(test_praat::MakeSpeech(speech, "We were away a year ago."), "");
  }
  PraatLink Link() {
    PraatLinkOptions options = session.LinkOptions();
    options.answerTimeout = 30s;
    return PraatLink(options);
  }
  // Marker files left by a command that ran, wherever Praat or a shell may have put them.
  std::vector<std::string> Markers() const {
    std::vector<std::string> found;
    for (const fs::path& dir : {session.home(), session.dir(), fs::current_path()}) {
      for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("pw-marker", 0) == 0) found.push_back(e.path().string());
      }
    }
    return found;
  }

  PraatSession session;
  fs::path speech;
};

TEST_F(PraatNamesTest, NamesNeverRunAsCommands) {
  PraatLink link = Link();
  const double lengthS = Samples(speech) / 16000.0;
  for (const NameCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const fs::path wav = session.dir() / (c.title + ".wav");
    const fs::path pitch = session.dir() / (c.title + ".Pitch");
    fs::copy_file(speech, wav);

    // Opened as the editor opens it: Praat is asked for the Pitch file.
    CSpeechFrame frame;
    std::ostringstream report;
    frame.SetReportStream(&report);
    F0Table table;
    RecordingServices services;
    services.ensurePraat = [] {};
    services.requestPitch = [&](const std::string& path) { link.RequestPitch(path); };
    const LoadedRecording loaded = LoadRecording(wav.string(), frame, table, services);
    EXPECT_EQ(loaded.status, 1) << loaded.message;
    if (c.refusal != nullptr) {
      EXPECT_EQ(link.result().kind(), base::ErrorKind::kRefused);
      EXPECT_NE(link.status().find(c.refusal), std::string::npos) << link.status();
      EXPECT_FALSE(fs::exists(pitch));
      continue;
    }
    ASSERT_TRUE(link.result().ok()) << link.FailureMessage() << "\n" << session.Logs();
    EXPECT_TRUE(fs::exists(pitch));
    EXPECT_TRUE(loaded.f0FromFile);

    // The resynthesis of the recording works as well.
    test_praat::TempFolder scratch;
    const fs::path tier = scratch.path() / "model.PitchTier";
    WriteFlatTier(tier, lengthS);
    const fs::path output = session.dir() / ("Syn_" + c.title + ".Wav");
    ASSERT_TRUE(link.RequestResynthesis({wav, pitch, tier, output}))
        << link.FailureMessage() << "\n"
        << session.Logs();
    EXPECT_EQ(Samples(output), Samples(wav));

    // And so does pwresynth's, which hands the paths over as form arguments.
    ModelParams params;
    params.Fb = 90.0;
    params.phrases.InsertFull({0.0, 10.0, 0.5, 2.0});
    BatchResynthesis job;
    job.wavPath = wav;
    job.pacPath = session.dir() / (c.title + ".PAC");
    job.outputPath = session.dir() / (c.title + "_out.wav");
    job.praatProgram = FindOnPath("praat").value_or("praat");
    ASSERT_EQ(WritePacFile(job.pacPath.string(), params).status, 1);
    const BatchResult batch = ResynthesiseWithPraat(job);
    EXPECT_TRUE(batch.ok) << batch.message;
    EXPECT_EQ(Samples(job.outputPath), Samples(wav));
  }
  EXPECT_EQ(Markers(), std::vector<std::string>{});
}

TEST_F(PraatNamesTest, APathIsDataEvenPastTheCheck) {
  // The lines of a Pitch request for a plain name, with a path behind the check's back
  // in the data file: Praat gets it as a file name and runs nothing of it. Praat 6.3
  // opens a name with a line feed, and refuses one with what it counts as a newline
  // symbol of its own.
  PraatLink link = Link();
  const fs::path plain = session.dir() / "plain.wav";
  fs::copy_file(speech, plain);
  ASSERT_TRUE(link.RequestPitch(plain)) << link.FailureMessage();
  const PraatScript script = PitchScript(plain, link.DataDir());
  ASSERT_TRUE(script.ok());
  const struct {
    const char* separator;
    bool opens;
  } cases[] = {{"\xe2\x80\xa8", false}, {"\xe2\x80\xa9", false}, {"\xc2\x85", false}, {"\n", true}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const fs::path wav =
        session.dir() / ("f" + std::string(cases[k].separator) + Marker(10 + k) + ".wav");
    fs::copy_file(speech, wav);
    std::ofstream(link.DataDir() / "wav", std::ios::binary | std::ios::trunc) << wav.string();
    PraatLinkOptions options = session.LinkOptions();
    // A refused line gets no answer; the bound says so.
    options.answerTimeout = cases[k].opens ? 30s : 3s;
    PraatLink sender(options);
    EXPECT_EQ(sender.SendLine(script.lines[0]), cases[k].opens) << sender.status();
  }
  EXPECT_EQ(Markers(), std::vector<std::string>{});
  // Praat shows its error windows and still takes requests; the marker command, sent
  // as a line, does leave its marker where the test looks.
  EXPECT_TRUE(link.RequestPitch(plain)) << link.FailureMessage();
  ASSERT_TRUE(link.SendLine(Marker(99))) << link.FailureMessage();
  EXPECT_EQ(Markers(), std::vector<std::string>{(session.home() / "pw-marker-99").string()});
}

}  // namespace
