#include "io/auto_extract.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/process.h"

namespace editor {

using base::ProcessRequest;
using base::ProcessResult;
using base::RunProcess;

namespace fs = std::filesystem;

namespace {

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string NumberText(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::optional<long> ParseInt(const std::string& text) {
  const std::string t = Trimmed(text);
  if (t.empty()) return {};
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(t.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return {};
  return value;
}

std::optional<double> ParseDouble(const std::string& text) {
  const std::string t = Trimmed(text);
  if (t.empty()) return {};
  char* end = nullptr;
  const double value = std::strtod(t.c_str(), &end);
  if (*end != '\0' || !std::isfinite(value)) return {};
  return value;
}

std::optional<FieldError> CheckInt(const std::string& text, int id, long low, long high,
                                   int& value) {
  const auto parsed = ParseInt(text);
  if (!parsed) return FieldError{id, "Please enter an integer."};
  if (*parsed < low || *parsed > high) {
    return FieldError{id, "Please enter an integer between " + std::to_string(low) + " and " +
                              std::to_string(high) + "."};
  }
  value = static_cast<int>(*parsed);
  return {};
}

std::optional<FieldError> CheckDouble(const std::string& text, int id, std::optional<double> low,
                                      std::optional<double> high, double& value) {
  const auto parsed = ParseDouble(text);
  if (!parsed) return FieldError{id, "Please enter a number."};
  if ((low && *parsed < *low) || (high && *parsed > *high)) {
    return FieldError{id, "Please enter a number between " + NumberText(*low) + " and " +
                              NumberText(*high) + "."};
  }
  value = *parsed;
  return {};
}

std::string FixedText(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

}  // namespace

AutoExtractTexts ToTexts(const AutoExtractSettings& settings) {
  AutoExtractTexts texts;
  texts.entry = std::to_string(settings.m_entry);
  texts.exit = std::to_string(settings.m_exit);
  texts.errorThreshold = NumberText(settings.m_errorThreshold);
  texts.fbText = settings.m_fbText;
  texts.alpha = NumberText(settings.m_alphaValue);
  texts.addNegative = settings.m_addNegative != 0;
  return texts;
}

std::optional<FieldError> ApplyTexts(const AutoExtractTexts& texts, AutoExtractSettings& settings) {
  AutoExtractSettings next = settings;
  if (auto e = CheckInt(texts.entry, kIdcAutoEntry, 0, 3, next.m_entry)) return e;
  if (auto e = CheckInt(texts.exit, kIdcAutoExit, 1, 4, next.m_exit)) return e;
  if (auto e = CheckDouble(texts.errorThreshold, kIdcAutoErrorThreshold, 0.0, 1e10,
                           next.m_errorThreshold)) {
    return e;
  }
  next.m_fbText = texts.fbText;
  if (auto e = CheckDouble(texts.alpha, kIdcAutoAlpha, {}, {}, next.m_alphaValue)) return e;
  next.m_addNegative = texts.addNegative ? 1 : 0;
  settings = next;
  return {};
}

std::string ExtractionProgramName(const AutoExtractSettings& settings) {
  return settings.m_addNegative != 0 ? "Contura" : "Conturon";
}

std::vector<std::string> ExtractionArguments(const AutoExtractSettings& settings,
                                             const fs::path& f0Path) {
  return {f0Path.string(),
          std::to_string(settings.m_entry),
          std::to_string(settings.m_exit),
          FixedText(settings.m_errorThreshold),
          settings.m_fbText,
          FixedText(settings.m_alphaValue)};
}

fs::path F0PathFor(const fs::path& wavPath) {
  fs::path path = wavPath;
  return path.replace_extension("f0_ascii");
}

fs::path PacPathFor(const fs::path& wavPath) {
  fs::path path = wavPath;
  return path.replace_extension("PAC");
}

AutoExtractResult RunAutoExtraction(const fs::path& wavPath, const AutoExtractSettings& settings,
                                    const AutoExtractOptions& options) {
  AutoExtractResult result;
  std::error_code ec;
  const fs::path f0Path = fs::absolute(F0PathFor(wavPath), ec);
  if (!fs::exists(f0Path, ec)) {
    result.message = "F0 file not found!";
    return result;
  }
  const std::string name = ExtractionProgramName(settings);
  const fs::path program = options.programDir / name;
  if (!fs::exists(program, ec)) {
    result.message = "The extraction program \"" + name + "\" was not found in \"" +
                     options.programDir.string() + "\".";
    if (settings.m_addNegative != 0) {
      result.message +=
          " To run Conturon instead, untick \"Add Negtive Command\".";
    }
    result.message += " No commands were loaded.";
    return result;
  }

  result.pacPath = PacPathFor(f0Path);
  const auto before = fs::last_write_time(result.pacPath, ec);
  const bool existedBefore = !ec;

  ProcessRequest request;
  request.program = program;
  request.arguments = ExtractionArguments(settings, f0Path);
  request.workingDir = options.programDir;
  request.timeout = options.timeout;
  request.settle = options.settle;
  const ProcessResult run = RunProcess(request);
  if (!run.ok()) {
    result.message = run.message + " No commands were loaded.";
    return result;
  }
  const auto after = fs::last_write_time(result.pacPath, ec);
  if (ec) {
    result.message =
        name + " wrote no PAC file \"" + result.pacPath.string() + "\". No commands were loaded.";
    return result;
  }
  if (existedBefore && after == before) {
    result.message = name + " ended without writing the PAC file \"" + result.pacPath.string() +
                     "\" anew. No commands were loaded.";
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace editor
