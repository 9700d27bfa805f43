#include "base/paths.h"

namespace base {

std::size_t FileNameStart(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string FileName(std::string_view path) {
  return std::string(path.substr(FileNameStart(path)));
}

std::string ParentDir(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return {};
  return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}

std::optional<std::size_t> ExtensionDot(std::string_view path, DotRule rule) {
  const std::size_t start = FileNameStart(path);
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || dot < start) return std::nullopt;
  if (rule == DotRule::kNotLeading && dot == start) return std::nullopt;
  return dot;
}

std::string WithoutExtension(std::string_view path, DotRule rule) {
  const std::optional<std::size_t> dot = ExtensionDot(path, rule);
  return std::string(dot ? path.substr(0, *dot) : path);
}

std::string WithExtension(std::string_view path, std::string_view ext, DotRule rule) {
  return WithoutExtension(path, rule) + "." + std::string(ext);
}

std::string RecordingBase(std::string_view path) {
  return WithoutExtension(path, DotRule::kNotLeading);
}

std::string RecordingTitle(std::string_view path) { return FileName(RecordingBase(path)); }

CompanionPaths CompanionsOf(std::string_view recordingPath) {
  const std::string base = RecordingBase(recordingPath);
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

}  // namespace base
