// Conturon's PAC reader (ReadPac) on any file.
#include <vector>

#include "extract/pac_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WriteInput("input.PAC", data, size);
  extract::RunIo io;
  io.out = io.err = fuzz::NullOut();
  io.in = fuzz::NullIn();
  std::vector<extract::PhraseCommand> phrases;
  std::vector<extract::AccentCommand> accents;
  float ln_fb = 0.0f;
  bool read = false;
  extract::ReadPac(phrases, accents, ln_fb, fuzz::TempDir() + "/input", io, &read);
  return 0;
}
