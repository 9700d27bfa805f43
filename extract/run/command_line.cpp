/*
 * Separates the leading options of a command line from its positional arguments and holds the
 * usage and help texts. TakeOptions sets the mode from the program, lets each option change run or
 * options, and copies what follows the options to args. Its outcome tells the caller whether to go
 * on; help, version and usage errors have then already printed their text on run.io.out.
 */
#include "extract/run/command_line.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/paths.h"
#include "base/version.h"

namespace extract {
namespace {

// The two usage texts differ in the mode option they name, since each program accepts one that
// changes its own default.
constexpr const char* kUsageConturon =
    "Usage: interpolation [--refined] filename entry exit error Fb|auto alpha [label_ext]\n"
    "Result files: --textgrid --tsv --csv --pitchtier --json (before the file name)\n";
constexpr const char* kUsageContura =
    "Usage: interpolation [--positive] filename entry exit error Fb|auto alpha [label_ext]\n"
    "Result files: --textgrid --tsv --csv --pitchtier --json (before the file name)\n";

// Ends with the heading of the option list, because PrintHelp prints the program's own mode option
// right after it.
constexpr const char* kHelpArguments =
    "\n"
    "Arguments:\n"
    "  filename   the recording or its contour; the file name up to its last '.' is the\n"
    "             base name x of the run's files (x.f0_ascii is read)\n"
    "  entry      2, 3 or 4 start from the commands of x.PAC (2: delete short accents and\n"
    "             fit to the smoothed contour; 3: prune and fit to the extracted contour;\n"
    "             4: only table them); any other integer runs the whole extraction\n"
    "  exit       1, 2 or 3 stop after the initial commands, the separate fits or the fit\n"
    "             to the smoothed contour; any other integer runs to the end\n"
    "  error      convergence threshold of the fits, e.g. 0.0001\n"
    "  Fb|auto    base frequency in Hz (above 0), or a text holding \"auto\" to find it\n"
    "  alpha      phrase time constant in 1/s (above 0), e.g. 2\n"
    "  label_ext  extension of the syllable label file x.label_ext (as the seventh and\n"
    "             last argument); its table is appended to syl_data.dat\n"
    "\n"
    "Options:\n";

constexpr const char* kHelpEnd =
    "  --textgrid  also write the commands as a TextGrid, x.commands.TextGrid\n"
    "  --tsv, --csv  also write the commands, x.commands.tsv|csv, and the per-frame\n"
    "             table, x.<exit>.tsv|csv, as tables with a header line\n"
    "  --commands-tsv  also write x.commands.tsv, without the per-frame table\n"
    "  --pitchtier  also write the model contour as a PitchTier, x.model.PitchTier\n"
    "  --json      also write the commands as JSON, x.commands.json\n"
    "  --quiet     print only the final line on standard output\n"
    "  --no-sync   do not wait for the files to reach the disk (for batch runs, which\n"
    "             run a file again when a crash cut its results short)\n"
    "  --serve     (alone) run the argument lists read from standard input, one after\n"
    "             the other, as conturon-batch does\n"
    "  --help      print this help and exit\n"
    "  --version   print the name and version and exit\n"
    "  --          end the options (a file name may then start with \"--\")\n"
    "\n"
    "Files:\n"
    "  x.PAC        the commands and Fb, replaced after every stage\n"
    "  x.<exit>.txt per-frame table of the contours and the model\n"
    "  interpolation.txt  the log, appended to in the working folder\n"
    "  accent1Hz.fir      the high-pass filter: from the working folder, beside the\n"
    "             program, or in the data folder share/pitchwright of its installation\n"
    "\n"
    "Exit status:\n"
    "  0    the final model was written (PAC file, table and log)\n"
    "  2    no phrase or no accent command was found; the PAC file keeps its earlier\n"
    "       content and the table stays empty\n"
    "  255  usage error, a contour that does not exist or cannot be used, or a PAC\n"
    "       file, table, log or filter file that cannot be read or written\n";

// Writes the help in four pieces: the usage line with a summary, the arguments, the one option
// that depends on the program, and the part both programs share.
void PrintHelp(const char* self, bool contura, std::FILE* out) {
  std::fprintf(out,
               "Usage: %s [OPTION]... filename entry exit error Fb|auto alpha [label_ext]\n"
               "%s\n",
               self,
               contura ? "Finds the phrase and accent commands, falls included, of the F0 model "
                         "in an f0_ascii contour."
                       : "Finds the phrase and accent commands of the F0 model in an f0_ascii "
                         "contour.");
  std::fputs(kHelpArguments, out);
  if (contura) {
    std::fputs("  --positive  leave out negative accent commands (the refined mode)\n", out);
  } else {
    std::fputs("  --refined   refined extraction (percentile Fb, revised command set)\n", out);
  }
  std::fputs(kHelpEnd, out);
}

}  // namespace

OptionsOutcome TakeOptions(int argc, char** argv, ExtractionProgram program, Run& run,
                           RunOptions& options, std::vector<char*>& args) {
  const bool contura = program == ExtractionProgram::kContura;
  // The mode is set before the options are read, so they can override it: Contura starts with both
  // values at 1, Conturon with both at 0. The result flags are not reset here; options only switch
  // them on.
  run.refined = contura ? 1 : 0;
  run.negative_accents = contura ? 1 : 0;
  args.clear();
  // The program name keeps its place so that the file name stays at index 1, where ReadCommandLine
  // looks for it.
  if (argc > 0) args.push_back(argv[0]);
  const std::string self = argc > 0 ? base::FileName(argv[0]) : (contura ? "Contura" : "Conturon");
  int i = 1;
  // Stops at the first argument without two leading dashes. In "a.wav --quiet" the second word
  // therefore stays an argument, and a word with a single dash is never taken as an option.
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    const char* option = argv[i];
    if (std::strcmp(option, "--") == 0) {
      // The break skips the loop's own increment, so the marker is stepped over here; "-- --a.wav"
      // leaves "--a.wav" as the file name.
      ++i;
      break;
    }
    if (std::strcmp(option, "--refined") == 0) {
      run.refined = 1;
    } else if (contura && std::strcmp(option, "--positive") == 0) {
      run.negative_accents = 0;
    } else if (std::strcmp(option, "--textgrid") == 0) {
      run.results.textgrid = true;
    } else if (std::strcmp(option, "--tsv") == 0) {
      run.results.tsv = true;
    } else if (std::strcmp(option, "--commands-tsv") == 0) {
      run.results.commands_tsv = true;
    } else if (std::strcmp(option, "--csv") == 0) {
      run.results.csv = true;
    } else if (std::strcmp(option, "--pitchtier") == 0) {
      run.results.pitchtier = true;
    } else if (std::strcmp(option, "--json") == 0) {
      run.results.json = true;
    } else if (std::strcmp(option, "--quiet") == 0) {
      options.quiet = true;
    } else if (std::strcmp(option, "--no-sync") == 0) {
      // Only recorded here; RunConturon hands it to base::SetSyncToDisk before it opens its files.
      options.sync = false;
    } else if (std::strcmp(option, "--help") == 0) {
      // Help and version act as soon as they are met: later arguments are not looked at, while an
      // unknown option before them ends as a usage error. On these early returns args holds no
      // more than the program name and has no closing null.
      PrintHelp(self.c_str(), contura, run.io.out);
      return OptionsOutcome::kDone;
    } else if (std::strcmp(option, "--version") == 0) {
      std::fprintf(run.io.out, "%s\n", base::VersionLine(self).c_str());
      return OptionsOutcome::kDone;
    } else {
      std::fprintf(run.io.out, "Unknown option %s\n", option);
      std::fputs(contura ? kUsageContura : kUsageConturon, run.io.out);
      return OptionsOutcome::kUsageError;
    }
  }
  // The pointers are copied and not the text, so argv must outlive args.
  for (; i < argc; ++i) args.push_back(argv[i]);
  // The closing null matches the argv of main and counts in args.size(), so callers pass size() -
  // 1 as argc. "Conturon --quiet a.wav 0 4 0.0001 auto 2" gives seven pointers and the null, size
  // 8 and argc 7, the fewest ReadCommandLine accepts.
  args.push_back(nullptr);
  return OptionsOutcome::kRun;
}

// The local options are dropped on return, so of the settings only those kept in run reach the
// caller. False covers both a printed help or version and a usage error.
bool TakeModeOptions(int argc, char** argv, ExtractionProgram program, Run& run,
                     std::vector<char*>& args) {
  RunOptions options;
  return TakeOptions(argc, argv, program, run, options, args) == OptionsOutcome::kRun;
}

}  // namespace extract
