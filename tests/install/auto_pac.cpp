// The editor's Auto Pac without its window, for the installation test: the dialog's
// settings (the defaults, or "Add Negtive Command" unticked), the run of
// RunAutoExtraction with the programs of PROGRAM_DIR (the installed editor passes its own
// folder), and the PAC file read back as the editor loads it.
//   auto_pac PROGRAM_DIR RECORDING.wav [--conturon]
// Prints "loaded P phrase and A accent commands" and exits 0, or prints the message the
// editor would show and exits 1.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/model_params.h"
#include "io/auto_extract.h"
#include "io/pac_file.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--conturon") != 0)) {
    std::fprintf(stderr, "usage: auto_pac PROGRAM_DIR RECORDING.wav [--conturon]\n");
    return 2;
  }
  editor::AutoExtractSettings settings;
  editor::AutoExtractTexts texts = editor::ToTexts(settings);
  texts.addNegative = argc != 4;
  if (const auto error = editor::ApplyTexts(texts, settings)) {
    std::printf("settings refused: %s\n", error->message.c_str());
    return 1;
  }
  editor::AutoExtractOptions options;
  options.programDir = std::filesystem::absolute(argv[1]);  // as the editor's own folder
  const editor::AutoExtractResult run = editor::RunAutoExtraction(argv[2], settings, options);
  if (!run.ok) {
    std::printf("%s\n", run.message.c_str());
    return 1;
  }
  editor::ModelParams params;
  const editor::PacReadResult read = editor::ReadPacFile(run.pacPath.string(), params);
  if (read.status != 1) {
    std::printf("PAC file not loaded: %s\n", read.message.c_str());
    return 1;
  }
  std::printf("loaded %d phrase and %d accent commands\n", params.phrases.Count(),
              params.tones.Count());
  return 0;
}
