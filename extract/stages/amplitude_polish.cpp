#include "extract/stages/amplitude_polish.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "extract/contour_input.h"
#include "extract/model/incremental_trials.h"
#include "extract/model/model.h"
#include "extract/stages/pruning.h"
#include "extract/stages/voiced_frames.h"

namespace extract {
namespace {

// Huber's constant in units of the robust spread (1.4826 x the median absolute residual),
// and the rounds of reweighting.
constexpr double kHuberK = 1.345;
constexpr double kMadScale = 1.4826;
constexpr int kReweightRounds = 3;
// Conjugate-gradient steps per solve, and the drop of the gradient's square that ends it.
constexpr int kMaxSolveSteps = 400;
constexpr double kSolveTolerance = 1e-14;
// Solves, each after pinning the amplitude that reached its bound first (and those that the
// step takes past theirs this far, in frames used, from every one pinned in the round).
constexpr int kMaxActiveRounds = 30;
constexpr std::uint32_t kPinApartFrames = 300;

// A unit phrase response past its peak ends where it falls below this.
constexpr float kPhraseTail = 1e-6f;

constexpr double kInf = std::numeric_limits<double>::infinity();

// The Gaussian of standard deviation sigma (frames), cut at 4 sigma, its weights summing to 1.
std::vector<double> GaussianKernel(double sigma) {
  const int half = static_cast<int>(std::ceil(4.0 * sigma));
  std::vector<double> w(static_cast<std::size_t>(2 * half + 1));
  double sum = 0.0;
  for (int j = -half; j <= half; ++j) {
    const double x = static_cast<double>(j) / sigma;
    sum += w[static_cast<std::size_t>(j + half)] = std::exp(-0.5 * x * x);
  }
  for (double& v : w) v /= sum;
  return w;
}

// One unknown: its response to a unit amplitude on frames lo.., and its bounds.
struct Column {
  long long lo = 0;
  std::vector<double> values;
  double lower = -kInf, upper = kInf;
  double x = 0.0;      // the amplitude
  double scale = 1.0;  // 1 / weighted norm of the column
  bool free = true;
  bool base = false;  // ln Fb: 1 on every frame, without bounds
};

// The frames used are numbered 0, 1, ... in time order; the columns hold their values on
// those frames only, so that the solver's loops skip nothing.
class Problem {
 public:
  Problem(std::vector<Column> columns, const std::vector<double>& residual,
          const std::vector<char>& used)
      : columns_(std::move(columns)), entries_(columns_.size()) {
    constexpr std::uint32_t kUnused = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> index(used.size(), kUnused);
    for (std::size_t k = 0; k < used.size(); ++k) {
      if (!used[k]) continue;
      index[k] = static_cast<std::uint32_t>(residual_.size());
      residual_.push_back(residual[k]);
    }
    root_weight_.assign(residual_.size(), 1.0);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      Column& c = columns_[i];
      Entries& e = entries_[i];
      // The used frames of a column's stretch are numbered one after another.
      for (std::size_t j = 0; j < c.values.size(); ++j) {
        const std::uint32_t at = index[static_cast<std::size_t>(c.lo) + j];
        if (at == kUnused) continue;
        if (e.value.empty()) e.first = at;
        e.value.push_back(c.values[j]);
      }
      e.weighted.resize(e.value.size());
      c.values.clear();
    }
  }

  std::vector<Column>& columns() { return columns_; }

  // Huber weights of the residual as it stands.
  void Reweight() {
    std::vector<double> magnitudes(residual_.size());
    for (std::size_t k = 0; k < residual_.size(); ++k) magnitudes[k] = std::fabs(residual_[k]);
    if (magnitudes.empty()) return;
    auto mid = magnitudes.begin() + static_cast<long>(magnitudes.size() / 2);
    std::nth_element(magnitudes.begin(), mid, magnitudes.end());
    const double c = kHuberK * kMadScale * *mid;
    for (std::size_t k = 0; k < residual_.size(); ++k) {
      const double r = std::fabs(residual_[k]);
      root_weight_[k] = c > 0.0 && r > c ? std::sqrt(c / r) : 1.0;
    }
  }

  // The bounded weighted least-squares step from the amplitudes as they stand.
  void Solve() {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      Column& c = columns_[i];
      Entries& e = entries_[i];
      double norm = 0.0;
      const double* root_weight = root_weight_.data() + e.first;
      for (std::size_t j = 0; j < e.value.size(); ++j) {
        e.weighted[j] = root_weight[j] * e.value[j];
        norm += Sq(e.weighted[j]);
      }
      c.scale = norm > 0.0 ? 1.0 / std::sqrt(norm) : 0.0;
      c.free = norm > 0.0;
    }
    for (int round = 0; round < kMaxActiveRounds; ++round) {
      const std::vector<double> step = FreeStep();
      // The longest fraction of the step that keeps every amplitude within its bounds.
      double t = 1.0;
      std::size_t pinned = columns_.size();
      for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column& c = columns_[i];
        if (!c.free || step[i] == 0.0) continue;
        const double bound = step[i] < 0.0 ? c.lower : c.upper;
        const double ti = (bound - c.x) / step[i];
        if (ti < t) {
          t = std::max(ti, 0.0);
          pinned = i;
        }
      }
      // Others the whole step takes past their bounds, the earliest first.
      std::vector<std::pair<double, std::size_t>> past;
      for (std::size_t i = 0; i < columns_.size() && pinned < columns_.size(); ++i) {
        const Column& c = columns_[i];
        if (i == pinned || !c.free || step[i] == 0.0) continue;
        const double ti = ((step[i] < 0.0 ? c.lower : c.upper) - c.x) / step[i];
        if (ti < 1.0) past.emplace_back(ti, i);
      }
      for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (step[i] == 0.0) continue;
        Column& c = columns_[i];
        c.x += t * step[i];
        const Entries& e = entries_[i];
        double* residual = residual_.data() + e.first;
        for (std::size_t j = 0; j < e.value.size(); ++j) residual[j] -= t * step[i] * e.value[j];
      }
      if (pinned == columns_.size()) break;
      Column& c = columns_[pinned];
      c.x = step[pinned] < 0.0 ? c.lower : c.upper;
      c.free = false;
      // A bound far from every amplitude pinned in this round would still be reached after
      // their solve: those amplitudes go to theirs now, and the solves stay as many as the
      // amplitudes that meet bounds near each other, not as many as all of them.
      std::stable_sort(past.begin(), past.end());
      std::vector<std::size_t> taken = {pinned};
      for (const auto& [ti, i] : past) {
        bool apart = true;
        for (const std::size_t k : taken) apart = apart && Apart(i, k);
        if (!apart) continue;
        Column& d = columns_[i];
        const double to = step[i] < 0.0 ? d.lower : d.upper;
        const double delta = to - d.x;
        d.x = to;
        d.free = false;
        const Entries& e = entries_[i];
        double* residual = residual_.data() + e.first;
        for (std::size_t j = 0; j < e.value.size(); ++j) residual[j] -= delta * e.value[j];
        taken.push_back(i);
      }
    }
  }

  double Error() const {
    double sum = 0.0;
    for (const double r : residual_) sum += Sq(r);
    return sum;
  }

 private:
  // A column on the frames used: the number of its first one (the others follow it), its
  // values and the weighted values (root weight x value) of the solve under way.
  struct Entries {
    std::uint32_t first = 0;
    std::vector<double> value, weighted;
  };

  static double Sq(double v) { return v * v; }

  // Whether the frames of columns a and b lie kPinApartFrames apart (frames used).
  bool Apart(std::size_t a, std::size_t b) const {
    const Entries& x = entries_[a];
    const Entries& y = entries_[b];
    if (x.value.empty() || y.value.empty()) return true;
    const auto back = [](const Entries& e) {
      return e.first + static_cast<std::uint32_t>(e.value.size() - 1);
    };
    return x.first >= back(y) + kPinApartFrames || y.first >= back(x) + kPinApartFrames;
  }

  // out = B z over the frames, B the weighted, scaled free columns.
  void Apply(const std::vector<double>& z, std::vector<double>& out) const {
    std::fill(out.begin(), out.end(), 0.0);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const Column& c = columns_[i];
      if (!c.free || z[i] == 0.0) continue;
      const double s = z[i] * c.scale;
      const Entries& e = entries_[i];
      double* to = out.data() + e.first;
      for (std::size_t j = 0; j < e.weighted.size(); ++j) to[j] += e.weighted[j] * s;
    }
  }
  // out = B' u.
  void ApplyTransposed(const std::vector<double>& u, std::vector<double>& out) const {
    // Four columns at a time: each sum takes its terms in its own order, and each addition
    // waits for the one before it in its own column only.
    constexpr std::size_t kAtOnce = 4;
    const std::size_t m = columns_.size();
    std::size_t i = 0;
    for (; i + kAtOnce <= m; i += kAtOnce) {
      const double* from[kAtOnce];
      const double* w[kAtOnce];
      std::size_t size[kAtOnce];
      double sum[kAtOnce];
      for (std::size_t t = 0; t < kAtOnce; ++t) {
        const Entries& e = entries_[i + t];
        from[t] = u.data() + e.first;
        w[t] = e.weighted.data();
        size[t] = columns_[i + t].free ? e.weighted.size() : 0;
        sum[t] = 0.0;
      }
      const std::size_t common = *std::min_element(size, size + kAtOnce);
      for (std::size_t j = 0; j < common; ++j) {
        sum[0] += w[0][j] * from[0][j];
        sum[1] += w[1][j] * from[1][j];
        sum[2] += w[2][j] * from[2][j];
        sum[3] += w[3][j] * from[3][j];
      }
      for (std::size_t t = 0; t < kAtOnce; ++t) {
        for (std::size_t j = common; j < size[t]; ++j) sum[t] += w[t][j] * from[t][j];
        out[i + t] = sum[t] * columns_[i + t].scale;
      }
    }
    for (; i < m; ++i) {
      const Column& c = columns_[i];
      double sum = 0.0;
      if (c.free) {
        const Entries& e = entries_[i];
        const double* from = u.data() + e.first;
        for (std::size_t j = 0; j < e.weighted.size(); ++j) sum += e.weighted[j] * from[j];
      }
      out[i] = sum * c.scale;
    }
  }

  // The unbounded least-squares step of the free amplitudes (conjugate gradients on the
  // normal equations); 0 for the pinned ones. The base, a column over every frame, is
  // solved apart: the gradients run on the other columns with the base's direction taken
  // out of their products, so that it does not couple them all, and its step is then the
  // weighted mean of what they leave.
  std::vector<double> FreeStep() {
    const std::size_t m = columns_.size();
    std::vector<double> z(m, 0.0), g(m), p(m);
    std::vector<double> s(residual_.size()), q(residual_.size());
    for (std::size_t k = 0; k < s.size(); ++k) s[k] = root_weight_[k] * residual_[k];
    std::size_t base = m;
    for (std::size_t i = 0; i < m; ++i)
      if (columns_[i].base && columns_[i].free) base = i;
    std::vector<double> f, s0;
    double ff = 0.0;
    const auto project = [&](std::vector<double>& v) {
      double fv = 0.0;
      for (std::size_t k = 0; k < v.size(); ++k) fv += f[k] * v[k];
      const double c = fv / ff;
      for (std::size_t k = 0; k < v.size(); ++k) v[k] -= c * f[k];
    };
    if (base < m) {
      f.assign(residual_.size(), 0.0);
      const Entries& e = entries_[base];
      std::copy(e.weighted.begin(), e.weighted.end(), f.begin() + e.first);
      for (const double v : f) ff += v * v;
      s0 = s;
      columns_[base].free = false;
      project(s);
    }
    ApplyTransposed(s, g);
    p = g;
    double gamma = 0.0;
    for (const double v : g) gamma += v * v;
    const double gamma0 = gamma;
    for (int step = 0; step < kMaxSolveSteps && gamma > kSolveTolerance * gamma0 && gamma > 0.0;
         ++step) {
      Apply(p, q);
      // q projected (when the base is apart) and its square, in one walk after the first.
      double qq = 0.0;
      if (base < m) {
        double fq = 0.0;
        for (std::size_t k = 0; k < q.size(); ++k) fq += f[k] * q[k];
        const double c = fq / ff;
        for (std::size_t k = 0; k < q.size(); ++k) {
          q[k] -= c * f[k];
          qq += q[k] * q[k];
        }
      } else {
        for (const double v : q) qq += v * v;
      }
      if (!(qq > 0.0)) break;
      const double a = gamma / qq;
      for (std::size_t i = 0; i < m; ++i) z[i] += a * p[i];
      for (std::size_t k = 0; k < s.size(); ++k) s[k] -= a * q[k];
      ApplyTransposed(s, g);
      double next = 0.0;
      for (const double v : g) next += v * v;
      const double b = next / gamma;
      for (std::size_t i = 0; i < m; ++i) p[i] = g[i] + b * p[i];
      gamma = next;
    }
    if (base < m) {
      // The base's step from the residual the others leave, B z taken off s0.
      Apply(z, q);
      double fr = 0.0;
      for (std::size_t k = 0; k < q.size(); ++k) fr += f[k] * (s0[k] - q[k]);
      columns_[base].free = true;
      z[base] = fr / ff / columns_[base].scale;
    }
    for (std::size_t i = 0; i < m; ++i) z[i] = columns_[i].free ? z[i] * columns_[i].scale : 0.0;
    return z;
  }

  std::vector<Column> columns_;
  std::vector<Entries> entries_;
  std::vector<double> residual_;  // per frame used
  std::vector<double> root_weight_;
};

// The values of a column on frames lo.. smoothed by the kernel (centred), on the frames of
// [first, end) they reach.
void SmoothColumn(std::vector<double>& values, long long& lo, const std::vector<double>& kernel,
                  long long first, long long end) {
  const long long half = static_cast<long long>(kernel.size() / 2);
  const long long size = static_cast<long long>(values.size());
  const long long new_lo = std::max(lo - half, first);
  const long long new_hi = std::min(lo + size + half, end);
  std::vector<double> out(static_cast<std::size_t>(std::max(new_hi - new_lo, 0LL)), 0.0);
  for (long long j = 0; j < size; ++j) {
    const double v = values[static_cast<std::size_t>(j)];
    if (v == 0.0) continue;
    for (long long t = -half; t <= half; ++t) {
      const long long k = lo + j + t;
      if (k >= new_lo && k < new_hi)
        out[static_cast<std::size_t>(k - new_lo)] += kernel[static_cast<std::size_t>(t + half)] * v;
    }
  }
  values = std::move(out);
  lo = new_lo;
}

}  // namespace

double PolishAmplitudes(Run& run, double smoothing_frames) {
  const long long n = static_cast<long long>(run.lf0.size());
  const long long first = std::max(run.n_f0_start, 0);
  const long long last = std::min<long long>(run.n_f0_stop, n - 1);
  std::vector<char> used(static_cast<std::size_t>(std::max(n, 0LL)), 0);
  std::size_t n_used = 0;
  for (long long k = first; k <= last; ++k) {
    const bool ok = IsVoicedInside(run, k);
    used[static_cast<std::size_t>(k)] = ok ? 1 : 0;
    n_used += ok ? 1 : 0;
  }
  const std::size_t n_unknowns = run.phrases.size() + run.accents.size() + (run.fixed_fb ? 0 : 1);
  if (n_used <= n_unknowns || last < first) return 0.0;

  std::vector<Column> columns;
  columns.reserve(n_unknowns);
  const long long end = last + 1;
  for (const PhraseCommand& p : run.phrases) {
    Column c;
    const long long t0 = TruncFrame(p.T0);
    c.lo = std::max(t0, first);
    const long long hi = std::max(std::min(TruncFrame(p.T0e), end), c.lo);
    const float peak = p.alpha > 0.0f ? 1.0f / p.alpha : 0.0f;
    for (long long j = c.lo; j < hi; ++j) {
      const float d = static_cast<float>(j - t0);
      const float v = PhraseValue(1.0f, d * p.alpha * p.alpha, std::exp(-d * p.alpha));
      if (d > peak && !(v >= kPhraseTail)) break;
      c.values.push_back(v);
    }
    c.lower = 0.0;
    c.x = p.Ap;
    columns.push_back(std::move(c));
  }
  for (const AccentCommand& a : run.accents) {
    Column c;
    AccentCommand unit = a;
    unit.Aa = 1.0f;
    c.lo = std::max(TruncFrame(a.T1), first);
    const long long hi = std::max(std::min(TruncFrame(a.T2) + kAccentTailFrames, end), c.lo);
    for (long long j = c.lo; j < hi; ++j) c.values.push_back(AccentValueAt(unit, j));
    if (a.pol < 0)
      c.upper = 0.0;
    else
      c.lower = 0.0;
    c.x = std::clamp(static_cast<double>(a.Aa), c.lower, c.upper);
    columns.push_back(std::move(c));
  }
  if (smoothing_frames > 0.0) {
    const std::vector<double> kernel = GaussianKernel(smoothing_frames);
    for (Column& c : columns) SmoothColumn(c.values, c.lo, kernel, first, end);
  }
  if (!run.fixed_fb) {
    Column c;
    c.lo = first;
    c.values.assign(static_cast<std::size_t>(end - first), 1.0);
    c.x = run.ln_fb;
    c.base = true;
    columns.push_back(std::move(c));
  }

  // The residual of the amplitudes as they stand (accents clamped to their side).
  std::vector<double> residual(used.size(), 0.0);
  for (long long k = first; k <= last; ++k)
    if (used[static_cast<std::size_t>(k)]) residual[k] = run.lf0[k];
  for (const Column& c : columns)
    for (std::size_t j = 0; j < c.values.size(); ++j)
      residual[static_cast<std::size_t>(c.lo) + j] -= c.x * c.values[j];
  if (run.fixed_fb)
    for (long long k = first; k <= last; ++k) residual[k] -= run.ln_fb;

  Problem problem(std::move(columns), residual, used);
  for (int round = 0; round < kReweightRounds; ++round) {
    problem.Reweight();
    problem.Solve();
  }
  const std::vector<Column>& solved = problem.columns();
  std::size_t i = 0;
  for (PhraseCommand& p : run.phrases) p.Ap = static_cast<float>(solved[i++].x);
  for (AccentCommand& a : run.accents) a.Aa = static_cast<float>(solved[i++].x);
  if (!run.fixed_fb) run.ln_fb = static_cast<float>(solved[i].x);
  CachedPhraseComponent(run.trial_cache, run.phrases, run.phr_comp);
  CachedAccentComponent(run.trial_cache, run.accents, run.acc_comp);
  Log(run.io, "polished amplitudes, fmin %f\n", std::exp(run.ln_fb));
  return problem.Error();
}

void PolishThroughTracker(Run& run) {
  const double plain = PolishAmplitudes(run);
  const std::vector<PhraseCommand> phrases = run.phrases;
  const std::vector<AccentCommand> accents = run.accents;
  const float ln_fb = run.ln_fb;
  const double smoothed = PolishAmplitudes(run, kTrackerSmoothingFrames);
  Log(run.io, "through the tracker: error %g, without %g\n", smoothed, plain);
  if (smoothed < plain) return;
  run.phrases = phrases;
  run.accents = accents;
  run.ln_fb = ln_fb;
  CachedPhraseComponent(run.trial_cache, run.phrases, run.phr_comp);
  CachedAccentComponent(run.trial_cache, run.accents, run.acc_comp);
}

void PruneFinalAndPolish(Run& run) {
  for (int round = 0; round < kMaxFinalRounds; ++round) {
    const std::size_t count = run.accents.size();
    PruneFinal(run);
    if (run.accents.size() == count) return;
    PolishThroughTracker(run);
  }
  PruneFinal(run);
}

}  // namespace extract
