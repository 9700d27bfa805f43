/*
 * Checks the command lists and the F0 model built on them. A list places each new command by start
 * time, hands out positions counted from 1 and holds at most 100 commands. ModelParams sums the
 * weighted responses of the commands in its two lists and adds them to ln Fb. The cases dwell on
 * the edges: equal times, a full list, an end before its start, and a response that overflows.
 */
#include "core/model_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace editor {
namespace {

// Reads the order through ItemAt, whose positions run from 1 to Count(). StartTime gives T0 for a
// phrase and T1 for a tone, so one helper serves both lists.
template <typename List>
std::vector<double> StartTimes(const List& list) {
  std::vector<double> out;
  for (int i = 1; i <= list.Count(); ++i) out.push_back(StartTime(list.ItemAt(i)));
  return out;
}

TEST(CommandList, InsertKeepsTimeOrderAndPutsEqualTimesFirst) {
  PhraseCmdList list;
  EXPECT_EQ(list.InsertAt(1.0), 1);
  EXPECT_EQ(list.InsertAt(0.5), 1);
  EXPECT_EQ(list.InsertAt(2.0), 3);
  EXPECT_EQ(list.InsertFull(PhraseCmd{1.0, 3.0, 0.2, 4.0}), 2);  // before the old 1.0
  EXPECT_EQ(StartTimes(list), (std::vector<double>{0.5, 1.0, 1.0, 2.0}));
  // T0e tells the two commands at 1.0 apart: 3.0 belongs to the new one, 0.0 to the one inserted
  // by time alone.
  EXPECT_EQ(list.ItemAt(2).T0e, 3.0);
  EXPECT_EQ(list.ItemAt(3).T0e, 0.0);
}

TEST(CommandList, InsertDefaults) {
  PhraseCmdList phrases;
  phrases.defaultAlpha = 3.5;
  // The command takes its alpha from the list as it is inserted, so defaultAlpha has to be set
  // first.
  phrases.InsertAt(0.25);
  const PhraseCmd& p = phrases.ItemAt(1);
  EXPECT_EQ(p.T0, 0.25);
  EXPECT_EQ(p.T0e, 0.0);
  EXPECT_EQ(p.Ap, 0.5);
  EXPECT_EQ(p.alpha, 3.5);

  ToneCmdList tones;
  tones.InsertAt(1.0);
  const ToneCmd& t = tones.ItemAt(1);
  EXPECT_EQ(t.T1, 1.0);
  // A new tone command lasts 0.15 s; the sum is rounded, hence DOUBLE_EQ.
  EXPECT_DOUBLE_EQ(t.T2, 1.15);
  EXPECT_EQ(t.At12, 0.3);
  EXPECT_EQ(t.T3, 0.0);
  EXPECT_EQ(t.T4, 0.0);
  EXPECT_EQ(t.At34, 0.0);
  EXPECT_EQ(t.beta, 20.0);
}

TEST(CommandList, FullListRefusesAndStaysUnchanged) {
  ToneCmdList list;
  // Start times fall from 100 to 1, so each command goes in front of all the earlier ones.
  for (int k = 0; k < ToneCmdList::kCapacity; ++k) ASSERT_GT(list.InsertAt(100.0 - k), 0);
  const std::vector<double> before = StartTimes(list);
  // Positions start at 1, which leaves 0 free to mean that the list refused.
  EXPECT_EQ(list.InsertAt(-1.0), 0);
  EXPECT_EQ(list.InsertFull(ToneCmd{}), 0);
  EXPECT_EQ(list.Count(), 100);
  EXPECT_EQ(StartTimes(list), before);
  // Freed records are reused: remove one, then one insertion fits again.
  EXPECT_EQ(list.RemoveAt(50), 99);
  // Position 1, since the remaining commands start at 1.0 or later.
  EXPECT_EQ(list.InsertAt(-1.0), 1);
  EXPECT_EQ(list.InsertAt(-2.0), 0);
}

TEST(CommandList, RemoveShiftsLaterCommandsAndKeepsRecords) {
  PhraseCmdList list;
  for (double t : {0.1, 0.2, 0.3, 0.4}) list.InsertAt(t);
  const PhraseCmd* third = &list.ItemAt(3);
  // Returns how many commands are left; a position outside 1 to Count() gives 0 and changes
  // nothing.
  EXPECT_EQ(list.RemoveAt(2), 3);
  EXPECT_EQ(StartTimes(list), (std::vector<double>{0.1, 0.3, 0.4}));
  EXPECT_EQ(&list.ItemAt(2), third);  // records do not move
  EXPECT_EQ(list.RemoveAt(0), 0);
  EXPECT_EQ(list.RemoveAt(4), 0);
  EXPECT_EQ(list.Count(), 3);

  list.defaultAlpha = 1.5;
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.RemoveAt(1), 0);
  EXPECT_EQ(list.defaultAlpha, 1.5);
  // ItemAt throws for a position that RemoveAt answers with 0.
  EXPECT_THROW(list.ItemAt(1), std::out_of_range);
}

TEST(CommandList, LaterTimeChangesDoNotReorder) {
  ToneCmdList list;
  list.InsertAt(0.5);
  list.InsertAt(1.0);
  list.ItemAt(1).T1 = 2.0;  // as an edit box would
  EXPECT_EQ(StartTimes(list), (std::vector<double>{2.0, 1.0}));
  // The walk stops at the first command not earlier than the new one.
  EXPECT_EQ(list.InsertAt(1.5), 1);
}

TEST(ModelParams, EmptyModelIsFlatAtLnFb) {
  ModelParams m;
  m.Fb = 120.0;
  for (double t : {-1.0, 0.0, 0.37, 10.0}) {
    EXPECT_EQ(m.PhraseComponent(t), 0.0);
    EXPECT_EQ(m.ToneComponent(t), 0.0);
    EXPECT_DOUBLE_EQ(m.LnF0(t), std::log(120.0));
  }
}

// The phrase response is alpha^2 x e^(-alpha x). The tone response is 1 - (1 + beta x) e^(-beta x)
// cut at gamma, so it needs the model while the phrase response does not. Both are exactly 0 up to
// and including x = 0.
TEST(ModelParams, Responses) {
  ModelParams m;
  EXPECT_EQ(PhraseResponse(0.0, 2.0), 0.0);
  EXPECT_EQ(PhraseResponse(-0.1, 2.0), 0.0);
  EXPECT_DOUBLE_EQ(PhraseResponse(0.5, 2.0), 4.0 * 0.5 * std::exp(-1.0));
  EXPECT_EQ(m.ToneResponse(0.0, 20.0), 0.0);
  EXPECT_EQ(m.ToneResponse(-0.1, 20.0), 0.0);
  EXPECT_DOUBLE_EQ(m.ToneResponse(0.05, 20.0), 1.0 - 2.0 * std::exp(-1.0));
  for (double x = 0.0; x < 2.0; x += 0.01) ASSERT_LE(m.ToneResponse(x, 20.0), 0.9);
  // Uncut, this would be 1 - 21 e^(-20), within 5e-8 of 1.
  EXPECT_EQ(m.ToneResponse(1.0, 20.0), 0.9);
  m.gamma = 1.0;
  EXPECT_LT(m.ToneResponse(1.0, 20.0), 1.0);  // the ceiling 1 is never reached
}

TEST(ModelParams, PhraseEndIsInclusiveAndInsertedPhrasesAreSilent) {
  ModelParams m;
  m.phrases.InsertAt(0.0);  // T0e = 0: nothing after t = 0
  EXPECT_EQ(m.PhraseComponent(0.3), 0.0);
  m.phrases.ItemAt(1).T0e = 0.5;
  // t equals T0e here and still counts: 0.5 * 2 / e, about 0.368.
  EXPECT_DOUBLE_EQ(m.PhraseComponent(0.5), 0.5 * PhraseResponse(0.5, 2.0));
  EXPECT_EQ(m.PhraseComponent(0.5000001), 0.0);
  // A phrase command with T0e before T0 adds nothing at all.
  m.phrases.InsertFull(PhraseCmd{1.0, 0.8, 0.4, 2.0});
  // The first phrase ended at 0.5 s, so this looks at the second one alone.
  EXPECT_EQ(m.PhraseComponent(1.2), 0.0);
}

TEST(ModelParams, ToneParts) {
  ModelParams m;
  // T3 and T4 run backwards; with At34 at 0 they must not matter.
  m.tones.InsertFull(ToneCmd{0.2, 0.5, 0.4, 7.0, -3.0, 0.0, 20.0});  // At34 = 0
  const double inside = 0.3;
  // 0.3 s lies before T2, so only the onset counts: 0.4 * (1 - 3 e^(-2)), about 0.238.
  EXPECT_DOUBLE_EQ(m.ToneComponent(inside), 0.4 * m.ToneResponse(inside - 0.2, 20.0));
  EXPECT_EQ(m.ToneComponent(0.19), 0.0);
  // T2 < T1 gives a negative pulse of the first part; negative amplitudes are fine.
  ModelParams n;
  n.tones.InsertFull(ToneCmd{0.5, 0.2, 0.4, 0.0, 0.0, 0.0, 20.0});
  // At 0.35 s the onset at 0.5 has not begun, while the offset at 0.2 has run for 0.15 s: 0 - 0.4
  // * 0.80, about -0.32.
  EXPECT_LT(n.ToneComponent(0.35), 0.0);
  n.tones.ItemAt(1).At12 = -0.4;
  EXPECT_GT(n.ToneComponent(0.35), 0.0);
  // A second part with amplitude 0 adds nothing even where its response overflows.
  ModelParams o;
  o.tones.InsertFull(ToneCmd{0.0, 0.1, 0.0, 0.0, 0.1, 0.0, -1000.0});
  // The exponent -beta t is 5000 here, and exp overflows a double above about 709. A NaN from zero
  // times infinity would fail this comparison too.
  EXPECT_EQ(o.ToneComponent(5.0), 0.0);
}

TEST(ModelParams, ResetKeepsDefaultsAndHeader) {
  ModelParams m;
  // Fb and gamma differ from the values expected after the reset, so a reset that did nothing
  // would fail.
  m.Fb = 99.0;
  m.gamma = 0.5;
  m.frameCount = 312;
  m.phrases.defaultAlpha = 3.0;
  m.tones.defaultBeta = 15.0;
  m.phrases.InsertAt(0.1);
  m.tones.InsertAt(0.1);
  m.ResetModel();
  EXPECT_EQ(m.Fb, 150.0);
  EXPECT_EQ(m.gamma, 0.9);
  EXPECT_EQ(m.phrases.Count(), 0);
  EXPECT_EQ(m.tones.Count(), 0);
  EXPECT_EQ(m.phrases.defaultAlpha, 3.0);
  EXPECT_EQ(m.tones.defaultBeta, 15.0);
  EXPECT_EQ(m.frameCount, 312);
}

}  // namespace
}  // namespace editor
