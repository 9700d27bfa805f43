/*
 * Serves runs one at a time inside a single process. ServeRuns reads a whole request, lets
 * Redirect switch the working folder and standard output, calls run and writes the status to
 * reply. Folder and output belong to the process and stay as the last request set them, so reply
 * must be a descriptor apart from standard output.
 */
#include "extract/run/serve.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/line_scanner.h"

namespace extract {
namespace {

enum class Field { kRead, kEnd, kTooLong };

// The next NUL-ended field; kEnd at the end of the input (field then holds what came
// before it, if anything).
Field ReadField(std::FILE* in, std::string& field) {
  field.clear();
  for (int c = std::getc(in); c != EOF; c = std::getc(in)) {
    if (c == '\0') return Field::kRead;
    // Tested before the byte is added, so a field of exactly kMaxFieldBytes passes if its NUL
    // comes next.
    if (field.size() == kMaxFieldBytes) return Field::kTooLong;
    field.push_back(static_cast<char>(c));
  }
  return Field::kEnd;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // A write may take only part of the text, so the loop goes on from done.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Standard output to the end of path, the working folder to folder; false (and a message
// on standard error) when either cannot be.
bool Redirect(const std::string& folder, const std::string& path) {
  if (::chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "*** error : cannot run in %s: %s.\n", folder.c_str(),
                 std::strerror(errno));
    return false;
  }
  // Opened after the folder change, so a relative path is resolved inside folder.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    std::fprintf(stderr, "*** error : cannot write %s: %s.\n", path.c_str(), std::strerror(errno));
    return false;
  }
  const bool moved = ::dup2(fd, STDOUT_FILENO) >= 0;
  ::close(fd);
  return moved;
}

}  // namespace

int ServeRuns(std::FILE* requests, int reply, const char* program,
              const std::function<int(int, char**)>& run) {
  std::vector<std::string> fields;
  std::string field;
  for (;;) {
    // The number of fields, then the fields.
    Field got = ReadField(requests, field);
    if (got == Field::kEnd && field.empty()) return 0;
    long long count = -1;
    // Folder and output file are required, hence at least 2; a count of 4 leaves two arguments and
    // makes argc 3.
    if (got != Field::kRead || !base::ParseInt(field, count) || count < 2 || count > kMaxFields) {
      std::fputs("*** error : a request that cannot be read.\n", stderr);
      return 255;
    }
    fields.assign(static_cast<std::size_t>(count), {});
    for (std::string& f : fields) {
      got = ReadField(requests, f);
      if (got != Field::kRead) {
        std::fputs(got == Field::kEnd ? "*** error : the last request is cut short.\n"
                                      : "*** error : a request too long to serve.\n",
                   stderr);
        return 255;
      }
    }
    int status = 255;
    // Text still buffered must reach the old output before the descriptor is replaced.
    std::fflush(stdout);
    if (Redirect(fields[0], fields[1])) {
      // These pointers lead into fields, which must stay unchanged until run returns.
      std::vector<char*> argv = {const_cast<char*>(program)};
      for (std::size_t k = 2; k < fields.size(); ++k) argv.push_back(fields[k].data());
      argv.push_back(nullptr);
      // The closing null is not counted in argc; a status of -1 becomes 255.
      status = run(static_cast<int>(argv.size()) - 1, argv.data()) & 0xff;
      std::fflush(stdout);
    }
    std::fflush(stderr);
    if (!WriteAll(reply, std::to_string(status) + "\n")) {
      std::fprintf(stderr, "*** error : cannot answer a request: %s.\n", std::strerror(errno));
      return 255;
    }
  }
}

}  // namespace extract
