// The editor's parameter set of the command-response model: base frequency, accent
// ceiling, and the ordered phrase and tone command lists, with the model contour
//   ln F0(t) = ln Fb + PhraseComponent(t) + ToneComponent(t).
// Times in seconds, Fb in Hz, alpha and beta in 1/s, amplitudes in natural-log units.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace editor {

struct PhraseCmd {
  double T0 = 0.0;     // onset, s
  double T0e = 0.0;    // end: the command adds to the model only at t <= T0e
  double Ap = 0.0;     // amplitude
  double alpha = 0.0;  // time constant, 1/s
};

struct ToneCmd {
  double T1 = 0.0;    // onset of the first part, s
  double T2 = 0.0;    // offset of the first part, s
  double At12 = 0.0;  // amplitude of the first part
  double T3 = 0.0;    // onset of the second part, s
  double T4 = 0.0;    // offset of the second part, s
  double At34 = 0.0;  // amplitude of the second part
  double beta = 0.0;  // time constant, 1/s
};

inline double StartTime(const PhraseCmd& c) { return c.T0; }
inline double StartTime(const ToneCmd& c) { return c.T1; }

// Ordered list of at most kCapacity commands held in a fixed pool: inserting takes a
// record from the pool, removing gives it back; nothing is allocated while editing, and
// a command's record stays where it is while others are inserted or removed.
// Positions are 1-based; 0 means no command.
template <typename Cmd>
class CommandList {
 public:
  static constexpr int kCapacity = 100;

  CommandList() { Clear(); }

  int Count() const { return m_count; }
  bool IsFull() const { return m_count == kCapacity; }

  // The command at position pos (1..Count()); throws std::out_of_range otherwise.
  Cmd& ItemAt(int pos);
  const Cmd& ItemAt(int pos) const;

  // Inserts cmd before the first command whose start time is >= its own (so it goes
  // before an equal one) and returns its position; 0 when the list is full.
  int InsertFull(const Cmd& cmd);

  // Removes the command at pos (1..Count()); later commands move up one position.
  // Returns the new count, or 0 when the list was empty or pos out of range.
  int RemoveAt(int pos);

  // Removes all commands; the default time constant of the derived list stays.
  void Clear();

 private:
  std::array<Cmd, kCapacity> m_pool{};
  std::array<std::uint8_t, kCapacity> m_order{};  // pool index of positions 1..count
  std::array<std::uint8_t, kCapacity> m_free{};   // stack of unused pool indices
  int m_count = 0;
  int m_freeCount = 0;
};

class PhraseCmdList : public CommandList<PhraseCmd> {
 public:
  static constexpr double kDefaultAlpha = 2.0;
  static constexpr double kInsertAp = 0.5;

  // Inserts a command at time t: T0 = t, T0e = 0, Ap = 0.5, alpha = the default alpha.
  int InsertAt(double t);

  double defaultAlpha = kDefaultAlpha;  // the CSV reader sets it to the last alpha read
};

class ToneCmdList : public CommandList<ToneCmd> {
 public:
  static constexpr double kDefaultBeta = 20.0;
  static constexpr double kInsertLengthS = 0.15;
  static constexpr double kInsertAt12 = 0.3;

  // Inserts a command at time t: T1 = t, T2 = t + 0.15, At12 = 0.3, no second part,
  // beta = the default beta.
  int InsertAt(double t);

  double defaultBeta = kDefaultBeta;  // the CSV reader sets it to the last beta read
};

// Phrase control response a^2 x e^(-a x) for x >= 0, 0 before the command.
double PhraseResponse(double x, double alpha);

class ModelParams {
 public:
  static constexpr double kDefaultFb = 150.0;
  static constexpr double kDefaultGamma = 0.9;
  static constexpr double kDefaultPacStep = 0.01;
  static constexpr std::size_t kNameCapacity = 255;  // characters of the PAC name line

  double Fb = kDefaultFb;            // base frequency, Hz
  double gamma = kDefaultGamma;      // ceiling of the tone control response
  std::string name;                  // first line of the last PAC file read (<= 255 chars)
  int frameCount = 0;                // PAC line 7: number of F0 frames
  double pacStep = kDefaultPacStep;  // PAC line 11, carried from file to file
  double pacReal = 0.0;              // PAC line 12
  int pacCount = 0;                  // PAC line 13
  PhraseCmdList phrases;
  ToneCmdList tones;

  double GetFb() const { return Fb; }

  // Sum over phrase commands with t <= T0e of Ap * PhraseResponse(t - T0, alpha).
  double PhraseComponent(double t) const;
  // Sum over tone commands of At12 (R(t-T1) - R(t-T2)) + At34 (R(t-T3) - R(t-T4)).
  double ToneComponent(double t) const;
  // Tone control response 1 - (1 + b x) e^(-b x) for x >= 0, limited by gamma; 0 before.
  // Each step response is limited, whereas the extraction limits their difference
  // (extract/model/model.h): after a long tone's end the editor's curve lies lower, e.g. At12
  // 0.5, beta 20/s, 50 ms after T2: 0.318 here, 0.368 there. Both forms are kept on purpose
  // (tests/model/accent_forms_test.cpp).
  double ToneResponse(double x, double beta) const;
  // ln Fb + PhraseComponent(t) + ToneComponent(t).
  double LnF0(double t) const;

  // The model part of the reset: Fb 150, gamma 0.9, both lists emptied (their default
  // alpha and beta stay). Name and PAC header values are left as they are.
  void ResetModel();
};

// Values the main window's boxes take on a reset of the parameter set (m_T0e keeps its
// value; all other command members become 0).
struct ResetValues {
  static constexpr double kFb = 150.0;
  static constexpr double kGamma = 0.9;
  static constexpr double kAlpha = 2.0;
  static constexpr double kBeta = 20.0;
};

extern template class CommandList<PhraseCmd>;
extern template class CommandList<ToneCmd>;

}  // namespace editor
