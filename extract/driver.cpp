/*
 * Pauses for console input only when the input stream is a terminal.
 */
#include "extract/driver.h"

#include <unistd.h>

#include <cstdio>

namespace extract {

void WaitForKey(const RunIo& io) {
  // Null is tested first, as fileno needs a stream; piped input never blocks.
  if (io.in == nullptr || !isatty(fileno(io.in))) return;
  std::fgetc(io.in);
}

int RunConturon(int /*argc*/, char** /*argv*/, RunIo /*io*/) { return 0; }

}  // namespace extract
