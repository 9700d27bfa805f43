// Outcome of a file operation of the editor: status 1 done, 0 not done (as the file
// routines return), and a message for the user when there is something to say.
#pragma once

#include <string>

namespace editor {

struct FileResult {
  int status = 0;
  std::string message;  // empty: nothing to report
};

}  // namespace editor
