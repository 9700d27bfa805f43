// Logs that several processes append to at once, in a folder others may write to: the
// file is opened with O_APPEND | O_NOFOLLOW | O_CLOEXEC (a symbolic link is refused), and
// lines go to it whole (many in one write), so lines of concurrent runs never mix.
#pragma once

#include <cstdio>
#include <string>

namespace base {

// A stream that appends to path (created with mode 0666 less the umask). It gathers
// lines (16 KB, or until fflush) and writes those that are whole, in one write; a last
// line without an end mark is written on closing. A failed write sets the stream's error flag and
// makes fclose fail. Null, with errno set (ELOOP for a symbolic link), when the file cannot be
// opened.
std::FILE* OpenAppendLog(const std::string& path);

}  // namespace base
