// A stretch of the open recording as a WAV file of its own, for a sound output that plays
// whole files only (Space plays the visible time window).
#pragma once

#include <QString>
#include <span>

namespace editor {

// Writes samples [startS, endS) of signal (values in -1..1 at rateHz) as 16-bit mono PCM
// to path, through a temporary name. False (nothing written) for an empty stretch, a
// rate of 0 or a file that cannot be written.
bool WriteWavExcerpt(const QString& path, std::span<const double> signal, unsigned rateHz,
                     double startS, double endS);

}  // namespace editor
