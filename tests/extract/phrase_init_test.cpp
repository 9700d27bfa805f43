/*
 * Exercises the steps that turn a low-frequency contour, lfc, into a first set of phrase commands:
 * finding their times at minima, choosing the base frequency, estimating amplitudes, and moving
 * commands to pauses and spreading the rest between them. The first three work on a Run filled by
 * hand, the last two on a plain list of commands. Times are in frames, and with alpha 0.02 the
 * time constant 1/alpha is 50 frames, which sets most of the distances in the cases. A pauseEnd
 * above 0 marks a command as anchored to a pause; the placing step sets it and the respacing step
 * reads it.
 */
#include "extract/stages/phrase_init.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "extract/stages/accent_init.h"
#include "support/capture.h"
#include "support/temp_dir.h"

namespace extract {
namespace {

using testing::CapturedIo;

// Lists the command times for failure messages, since a bare size or value mismatch does not show
// which commands were found.
std::string Times(const std::vector<PhraseCommand>& phrases) {
  std::string s;
  for (const PhraseCommand& p : phrases) s += std::to_string(p.T0) + " ";
  return s;
}

// A run with alpha 2/s (1/alpha = 50 frames) whose lfc, flat elsewhere, has V-shaped
// minima of the given depths at the given frames; hfc is flat.
extract::Run RunWithLfcMinima(const std::vector<std::pair<int, float>>& minima, int start = 20,
                              int stop = 380) {
  // Each V rises by 0.02 per frame, so a depth of 0.1 is back at the flat 5.0 after 5 frames on
  // either side. Taking the smaller value at each frame lets several minima stand side by side
  // without one erasing another.
  extract::Run run;
  run.n_frames = 400;
  run.n_f0_start = start;
  run.n_f0_stop = stop;
  run.alpha_f = 0.02f;
  run.tp_frames = 50.0f;
  run.hfc.assign(400, 0.0f);
  run.lfc.assign(400, 5.0f);
  for (auto [k, depth] : minima) {
    for (int j = 0; j < 400; ++j) {
      const float v = 5.0f - depth + 0.02f * static_cast<float>(std::abs(j - k));
      run.lfc[j] = std::min(run.lfc[j], v);
    }
  }
  return run;
}

TEST(PhraseMinimumScan, PlacesCommandsAtMinimaOneTimeConstantApart) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, float>> minima;
    std::vector<float> T0;
    bool after_onset_line;
  };
  // The default command lies 1/alpha before the onset: 20 - 50 = -30. A minimum at 340 is only 40
  // frames before the stop at 380 and gives no command. Minima 30 frames apart are too close for
  // two commands, while exactly 50 is enough. In the last case the minimum at 100 has a deeper one
  // 20 frames on, so it is passed over and 120 is taken.
  const Case cases[] = {
      {"no minimum: the default command", {}, {-30}, false},
      {"minimum before the onset", {{15, 0.1f}}, {-30}, false},
      {"minimum after the onset", {{100, 0.1f}}, {-30, 100}, true},
      {"minima 30 frames apart give one command", {{100, 0.1f}, {130, 0.1f}}, {-30, 100}, true},
      {"minima 50 frames apart give two", {{100, 0.1f}, {150, 0.1f}}, {-30, 100, 150}, true},
      {"a minimum less than 1/alpha before n_f0_stop gives none",
       {{100, 0.1f}, {340, 0.1f}},
       {-30, 100},
       true},
      // Strict within half of 1/alpha: a deeper minimum 20 frames on wins its window.
      {"not the lowest within 25 frames", {{100, 0.05f}, {120, 0.1f}}, {-30, 120}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The type is qualified because the googletest class behind each TEST has a member function
    // named Run, which hides the type inside the test body.
    extract::Run run = RunWithLfcMinima(c.minima);
    CapturedIo cap;
    run.io = cap.io();
    ScanMinima(run);
    ASSERT_EQ(run.phrases.size(), c.T0.size()) << Times(run.phrases);
    for (size_t i = 0; i < c.T0.size(); ++i) {
      EXPECT_FLOAT_EQ(run.phrases[i].T0, c.T0[i]) << Times(run.phrases);
      // The end time is the last frame, n_frames - 1.
      EXPECT_FLOAT_EQ(run.phrases[i].T0e, 399.0f);
      EXPECT_FLOAT_EQ(run.phrases[i].alpha, 0.02f);
    }
    const std::string line = "First phrase command found after contour onset!\n";
    EXPECT_EQ(cap.log.Text().find(line) != std::string::npos, c.after_onset_line);
    // The first and the last match coincide, so the line appears at most once however many minima
    // follow; without a match both are npos.
    EXPECT_EQ(cap.log.Text().find(line), cap.log.Text().rfind(line));
  }
}

TEST(DetermineBaseFrequency, TakesTheLowestLfcOfTheStretchOrTheGivenFb) {
  struct Case {
    const char* name;
    int fixed;
    float fb_hz, log_hz;
  };
  // In the auto case the result is 4.3, the lowest value between frames 2 and 7. The lower values
  // at frames 0, 1, 8 and 9 lie outside the voiced stretch and must not win. In the fixed case the
  // contour has no say and Fb is 70 Hz.
  const Case cases[] = {{"auto", 0, 0.0f, std::exp(4.3f)}, {"fixed", 1, 70.0f, 70.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    extract::Run run;
    run.n_frames = 10;
    run.n_f0_start = 2;
    run.n_f0_stop = 7;
    run.fixed_fb = c.fixed;
    run.Fb = c.fb_hz;
    run.lfc = {4.0f, 4.1f, 4.5f, 4.4f, 4.3f, 4.6f, 4.7f, 4.8f, 4.2f, 4.0f};
    const std::vector<float> before = run.lfc;
    CapturedIo cap;
    run.io = cap.io();
    DetermineBaseFrequency(run);
    char line[64];
    std::snprintf(line, sizeof line, "fmin %f\n", std::exp(run.ln_fb));
    EXPECT_EQ(cap.log.Text(), line);
    EXPECT_NEAR(std::exp(run.ln_fb), c.log_hz, 1e-3);
    // The base is subtracted from the whole contour, including the frames outside the stretch, so
    // lfc is relative to ln_fb from here on.
    for (int k = 0; k < 10; ++k) EXPECT_FLOAT_EQ(run.lfc[k], before[k] - run.ln_fb);
  }
}

// Each command is judged by the highest lfc between it and the next command, after taking off what
// the earlier commands still contribute at that frame.
TEST(LogPhraseAmplitudes, EstimatesFromTheLfcPeakNetOfEarlierResponses) {
  extract::Run run;
  run.n_frames = 300;
  run.alpha_f = 0.02f;
  run.lfc.assign(300, -0.1f);
  run.lfc[60] = 0.3f;   // peak 40 frames after the first command
  run.lfc[230] = 0.2f;  // 30 frames after the second
  run.phrases = {NewPhraseCommand(run, 20.0f), NewPhraseCommand(run, 200.0f),
                 NewPhraseCommand(run, 250.0f), NewPhraseCommand(run, 280.0f)};
  CapturedIo cap;
  run.io = cap.io();
  LogPhraseAmplitudes(run);
  // A phrase response 100 * Ap * alpha^2 * t * exp(-alpha * t) peaks at t = 1/alpha with 100 * Ap
  // * alpha / e. Solved for Ap, that is peak * 0.02718 / alpha, where 0.02718 is e / 100. A peak
  // of 0.3 gives about 0.408.
  const float ap0 = 0.3f * 0.02718f / 0.02f;
  const float d = 210.0f;  // from the first command to the second one's peak
  // The first command's response, 210 frames on, is still about 0.051. The second peak of 0.2
  // therefore counts as about 0.149, which gives an amplitude of about 0.202.
  const float prev = 100.0f * ap0 * d * 0.02f * 0.02f * std::exp(-d * 0.02f);
  const float ap1 = (0.2f - prev) * 0.02718f / 0.02f;
  EXPECT_NEAR(run.phrases[0].Ap, ap0, 1e-5);
  EXPECT_NEAR(run.phrases[1].Ap, ap1, 1e-5);
  EXPECT_FLOAT_EQ(run.phrases[2].Ap, 0.0f);  // no lfc above 0: the offset of the previous
  EXPECT_FLOAT_EQ(run.phrases[3].Ap, 0.0f);  // the last command gets no estimate
  char expected[256];
  // Three lines for four commands: amplitude, peak, alpha and the peak's offset in frames. The
  // third line repeats the offset 30 of the second because no peak replaced it.
  std::snprintf(expected, sizeof expected, "Ap %f %f %f %i\nAp %f %f %f %i\nAp %f %f %f %i\n",
                run.phrases[0].Ap, 0.3f, 0.02f, 40, run.phrases[1].Ap, 0.2f, 0.02f, 30, 0.0f, 0.0f,
                0.02f, 30);
  EXPECT_EQ(cap.log.Text(), expected);
}

// Leaves the other fields at their defaults, so the command starts without an anchor.
PhraseCommand At(float T0) {
  PhraseCommand p;
  p.T0 = T0;
  p.alpha = 0.02f;  // 1/alpha = 50 frames
  return p;
}

TEST(PlacePhrasesAtPauses, MovesCommandsNextToPausesAndSetsAp) {
  struct Case {
    const char* name;
    std::vector<PhraseCommand> in;
    std::vector<std::pair<float, float>> out;  // T0, pauseEnd
  };
  const std::vector<Pause> pauses = {{0, 30}, {260, 300}};
  // A command tied to the second pause moves to 300 - 50 = 250. From 210 the pause starts 50
  // frames on, within the limit of 75, but from 100 it is 160 frames away and the command stays.
  // With a further command at 280, before the pause ends, that one is anchored and 210 is left
  // alone, so the pause gets one command.
  const Case cases[] = {
      {"before the leading silence ends: anchored in place", {At(-20)}, {{-20, 30}}},
      {"50 frames before a pause: to 1/alpha before its end",
       {At(-20), At(210)},
       {{-20, 30}, {250, 300}}},
      {"the next command lies before the pause end: it moves instead",
       {At(-20), At(210), At(280)},
       {{-20, 30}, {210, 0}, {250, 300}}},
      {"inside a pause", {At(-20), At(270)}, {{-20, 30}, {250, 300}}},
      {"pause more than 75 frames on", {At(-20), At(100)}, {{-20, 30}, {100, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PhraseCommand> phrases = c.in;
    PlacePhrasesAtPauses(pauses, phrases);
    ASSERT_EQ(phrases.size(), c.out.size());
    for (size_t i = 0; i < c.out.size(); ++i) {
      EXPECT_FLOAT_EQ(phrases[i].T0, c.out[i].first) << "command " << i;
      EXPECT_FLOAT_EQ(phrases[i].pauseEnd, c.out[i].second) << "command " << i;
      EXPECT_FLOAT_EQ(phrases[i].Ap, 0.1f);
    }
  }
}

// Anchored commands stay put and the free ones after them are spaced evenly up to the next anchor,
// or up to n_f0_stop when there is none.
TEST(RespacePhrases, SpreadsCommandsBetweenAnchors) {
  struct Case {
    const char* name;
    std::vector<std::pair<float, float>> in;  // T0, pauseEnd
    std::vector<float> T0;
  };
  // The gap is divided by the number of free commands plus one. From -20 to 400 with two free
  // commands the step is 420 / 3 = 140, giving 120 and 260. Between -20 and 220 it is 240 / 3 =
  // 80, and after 220 a single command lands halfway to 400, at 310. Nothing before the first
  // anchor moves, so without an anchor the list is unchanged.
  const Case cases[] = {
      {"only the first anchored: steps up to n_f0_stop",
       {{-20, 30}, {100, 0}, {110, 0}},
       {-20, 120, 260}},
      {"between two anchors",
       {{-20, 30}, {40, 0}, {60, 0}, {220, 300}, {350, 0}},
       {-20, 60, 140, 220, 310}},
      {"commands before the first anchor keep their times",
       {{10, 0}, {50, 100}, {90, 0}},
       {10, 50, 225}},
      {"no anchor", {{10, 0}, {90, 0}}, {10, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PhraseCommand> phrases;
    for (auto [t0, end] : c.in) {
      phrases.push_back(At(t0));
      phrases.back().pauseEnd = end;
    }
    RespacePhrases(phrases, 400);
    for (size_t i = 0; i < c.T0.size(); ++i) {
      EXPECT_FLOAT_EQ(phrases[i].T0, c.T0[i]) << Times(phrases);
    }
  }
}

}  // namespace
}  // namespace extract
