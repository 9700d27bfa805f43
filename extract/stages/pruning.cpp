/*
 * Filters the accent list in three passes that share one pattern: test the command at k, log it,
 * remove it through DeleteAccent, and let NextAfterDeletion choose the next position.
 * DeleteShortAccents looks at duration alone, PruneByIndex at the index alone, and PruneFinal at
 * both. Going through DeleteAccent matters because it hands fixed time bounds to the neighbours,
 * which a plain erase would lose.
 */
#include "extract/stages/pruning.h"

#include <cmath>

namespace extract {
namespace {

// Plausible range of the amplitude-duration index.
constexpr float kMinIndex = 0.53f;
constexpr float kMaxIndex = 1.43f;
constexpr float kRefinedMaxIndex = 1.25f;
// Before the extracted fit the refined mode removes only the commands beyond this index:
// those between it and kRefinedMaxIndex are long weak accents, common in real speech,
// which the refinement judges by the fit (JudgeIndexOutliers).
constexpr float kRefinedMaxIndexBeforeFit = 1.5f;

bool IsShort(const Run& run, const AccentCommand& a) {
  return a.T2 - a.T1 <= run.variant.short_accent_frames;
}

int Count(const Run& run) { return static_cast<int>(run.accents.size()); }

}  // namespace

float MaxAccentIndex(const Run& run) { return run.refined ? kRefinedMaxIndex : kMaxIndex; }

namespace {

// In refined mode an index of 1.3 passes here but fails the 1.25 of MaxAccentIndex in PruneFinal,
// unless KeptByFit holds.
float MaxIndexBeforeFit(const Run& run) {
  return run.refined ? kRefinedMaxIndexBeforeFit : kMaxIndex;
}

// A command the refined mode's refit showed to be needed stays, unless it has no
// amplitude.
bool KeptByFit(const AccentCommand& a) { return a.fit_kept != 0 && a.Aa != 0.0f; }

void ListWithBeta(const Run& run) {
  for (int i = 0; i < Count(run); ++i) {
    const AccentCommand& a = run.accents[i];
    Log(run.io, "Acc %i Aa %f T1 %f T2 %f beta %f\n", i, a.Aa, a.T1, a.T2, a.beta);
  }
}

// The position after a deletion at k: the same one, except in the earlier build.
int NextAfterDeletion(const Run& run, int k) { return run.variant.deletion_moves_on ? k + 1 : k; }

}  // namespace

void DeleteAccent(std::vector<AccentCommand>& accents, int k) {
  const int count = static_cast<int>(accents.size());
  if (k < 0 || k >= count) return;
  const AccentCommand& a = accents[k];
  // Only a command with exactly one fixed end hands it over; with both ends fixed or both free the
  // neighbours stay unchanged.
  if (a.T1free == 0 && a.T2free == 1 && k + 1 < count) {
    accents[k + 1].T1free = 0;
    accents[k + 1].T1min = a.T1min;
  }
  if (a.T1free == 1 && a.T2free == 0 && k > 0) {
    accents[k - 1].T2free = 0;
    accents[k - 1].T2max = a.T2max;
  }
  // Comes last because a refers into this vector.
  accents.erase(accents.begin() + k);
}

// Frames count as 10 ms: 20 frames at Aa 0.3 give ln 200 / ln 300 = 0.93. The absolute value lets
// negative commands be judged alike.
float AccentIndex(float T1, float T2, float Aa) {
  const double duration_ms = 10.0 * static_cast<double>(T2 - T1);
  const double amplitude = 1000.0 * std::fabs(static_cast<double>(Aa));
  return static_cast<float>(std::log(duration_ms) / std::log(amplitude));
}

int IndexTest(float T1, float T2, float Aa, float max_index) {
  if (T2 - T1 == 0.0f || Aa == 0.0f) return 1;
  const float idx = AccentIndex(T1, T2, Aa);
  // Both bounds are inclusive. 100 frames at Aa 0.1 give 1.5, too long for its strength at the
  // default bound; 3 frames at Aa 1 give 0.49, too short. T2 before T1 takes the log of a negative
  // number and is caught as NaN.
  if (std::isnan(idx) || idx < kMinIndex || idx > max_index) return 1;
  return 0;
}

void DeleteShortAccents(Run& run) {
  for (int k = 0; k < Count(run);) {
    if (!IsShort(run, run.accents[k])) {
      ++k;
      continue;
    }
    const int before = Count(run);
    DeleteAccent(run.accents, k);
    Log(run.io, "deleting command %i, %i remaining!\n", k,
        run.variant.earlier_messages ? before : Count(run));
    // Staying at k examines the command that slid into the gap; with deletion_moves_on that
    // command is skipped.
    k = NextAfterDeletion(run, k);
  }
  Log(run.io, "********************after delete*******************\n");
  for (int i = 0; i < Count(run); ++i) {
    const AccentCommand& a = run.accents[i];
    Log(run.io, "Acc %i Aa %f T1 %f T2 %f %i %i pol %i\n", i, a.Aa, a.T1, a.T2, a.T1free, a.T2free,
        a.pol);
  }
  if (run.variant.earlier_messages) std::fprintf(run.io.out, "acc_cnt %i\n", Count(run));
}

void PruneByIndex(Run& run) {
  for (int k = 0; k < Count(run);) {
    const AccentCommand& a = run.accents[k];
    if (!IndexTest(a.T1, a.T2, a.Aa, MaxIndexBeforeFit(run))) {
      ++k;
      continue;
    }
    // Logged before the removal, since afterwards a no longer refers to the removed command.
    Log(run.io, "Index: %f\n", AccentIndex(a.T1, a.T2, a.Aa));
    Log(run.io, "deleting command %i, %i remaining!\n", k, Count(run) - 1);
    DeleteAccent(run.accents, k);
    k = NextAfterDeletion(run, k);
  }
  ListWithBeta(run);
}

void PruneFinal(Run& run) {
  // Lists everything before the first removal, so these numbers match the list as the fit left it.
  for (int i = 0; i < Count(run); ++i) {
    const AccentCommand& a = run.accents[i];
    Log(run.io, "Acc %i Aa %f T1 %f T2 %f beta %f\n", i, a.Aa, a.T1, a.T2, a.beta);
    Log(run.io, "Index: %f\n", AccentIndex(a.T1, a.T2, a.Aa));
  }
  for (int k = 0; k < Count(run);) {
    const AccentCommand& a = run.accents[k];
    // The fit mark only replaces the index test; a short command goes even when marked.
    if ((KeptByFit(a) || !IndexTest(a.T1, a.T2, a.Aa, MaxAccentIndex(run))) && !IsShort(run, a)) {
      ++k;
      continue;
    }
    Log(run.io, "Index: %f\n", AccentIndex(a.T1, a.T2, a.Aa));
    Log(run.io, "deleting command %i, %i remaining!\n", k, Count(run) - 1);
    DeleteAccent(run.accents, k);
    k = NextAfterDeletion(run, k);
  }
}

}  // namespace extract
