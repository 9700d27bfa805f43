/*
 * Derives a recording's title, folder and companion paths by cutting its path as text; the disk is
 * not touched. The companions and the title build on RecordingBase, so they share one rule for
 * what counts as the extension.
 */
#include "io/companion_names.h"

namespace editor {
namespace {

std::size_t NameStart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string RecordingBase(const std::string& wavPath) {
  const std::size_t start = NameStart(wavPath);
  // The last dot may belong to a folder: in "/rec.d/s1" it lies before the name, so the path is
  // kept whole.
  const std::size_t dot = wavPath.find_last_of('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string::npos || dot <= start) return wavPath;
  return wavPath.substr(0, dot);
}

std::string RecordingTitle(const std::string& wavPath) {
  const std::string base = RecordingBase(wavPath);
  return base.substr(NameStart(base));
}

std::string RecordingDir(const std::string& wavPath) {
  const std::size_t slash = wavPath.find_last_of('/');
  if (slash == std::string::npos) return {};
  // For "/s1.wav" cutting at 0 would give an empty text, which stands for no folder.
  return slash == 0 ? std::string("/") : wavPath.substr(0, slash);
}

CompanionPaths CompanionsOf(const std::string& wavPath) {
  const std::string base = RecordingBase(wavPath);
  CompanionPaths p;
  p.pitch = base + ".Pitch";
  p.f0Ascii = base + ".f0_ascii";
  p.label = base + ".lab";
  p.textGrid = base + ".TextGrid";
  p.pac = base + ".PAC";
  p.pitchTier = base + ".PitchTier";
  p.toneCsv = base + "_tone.csv";
  p.phraseCsv = base + "_phrase.csv";
  p.paramCsv = base + "_param.csv";
  return p;
}

}  // namespace editor
