// Conturon --serve: many runs in one process, their argument lists read from a stream (the
// batch saves a program start per file).
#pragma once

#include <cstdio>
#include <functional>

namespace extract {

// Runs the requests of `requests` one after the other until its end. A request is a list
// of fields, each ended by a NUL byte: their number (decimal), the folder to run in, the
// file that the run's standard output is appended to (created with mode 0666 less the
// umask), then the run's arguments (argv[1]...; argv[0] is program). Each run goes through
// `run(argc, argv)` with standard output and the working folder set; afterwards its exit
// status (0-255) and a line end are written to the descriptor reply. Standard error stays
// as given. Returns 0 at the end of the input; 255 with a message on standard error for a
// request it cannot read (a bad count, more than kMaxFields fields, a field over
// kMaxFieldBytes, the input ending within it) or a reply it cannot write. A folder or
// output file that cannot be opened fails that run (status 255, a message on standard
// error) and the next request is served.
inline constexpr int kMaxFields = 256;
inline constexpr std::size_t kMaxFieldBytes = 1 << 16;
int ServeRuns(std::FILE* requests, int reply, const char* program,
              const std::function<int(int, char**)>& run);

}  // namespace extract
