// Print, Log and WaitForKey of extract/model/types.h.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "extract/model/types.h"

namespace extract {

void WaitForKey(const RunIo& io) {
  // The null test must come first, since fileno needs a stream; piped or redirected input fails
  // isatty, so unattended runs do not block.
  if (io.in == nullptr || !isatty(fileno(io.in))) return;
  std::fgetc(io.in);
}

void Print(std::FILE* f, const char* fmt, ...) {
  if (f == nullptr) return;
  va_list args;
  va_start(args, fmt);
  std::vfprintf(f, fmt, args);
  va_end(args);
}

// Repeats the steps of Print because a variadic argument list cannot be forwarded to it.
void Log(const RunIo& io, const char* fmt, ...) {
  if (io.log == nullptr) return;
  va_list args;
  va_start(args, fmt);
  std::vfprintf(io.log, fmt, args);
  va_end(args);
}

}  // namespace extract
