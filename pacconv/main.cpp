// pacconv: the commands of a PAC file as a TextGrid, a TSV or CSV table, the model contour
// as a PitchTier, or JSON (pacconv/pac_conversion.h). Exit status 0 when every output is
// written, 1 when a file cannot be read or written, 2 for a usage error.
#include <iostream>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/version.h"
#include "pacconv/pac_conversion.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--version") {
      std::cout << base::VersionLine("pacconv") << std::endl;
      return std::cout ? 0 : 1;
    }
  }
  bool help = false;
  const auto request = pacconv::ParseArguments(args, help);
  if (help) {
    std::cout << pacconv::Usage();
    return 0;
  }
  if (!request.ok()) {
    std::cerr << "pacconv: " << request.message() << "\n" << pacconv::Usage();
    return 2;
  }
  for (const pacconv::Output output : request->outputs) {
    const auto text = pacconv::Convert(*request, output);
    if (!text.ok()) {
      std::cerr << "pacconv: " << text.message() << "\n";
      return 1;
    }
    const std::string path = pacconv::OutputPath(*request, output);
    if (path == "-") {
      std::cout << *text;
      std::cout.flush();
      if (!std::cout) {
        std::cerr << "pacconv: cannot write to standard output\n";
        return 1;
      }
      continue;
    }
    const base::Status written = base::ReplaceFile(path, *text);
    if (!written.ok()) {
      std::cerr << "pacconv: " << written.message() << "\n";
      return 1;
    }
  }
  return 0;
}
