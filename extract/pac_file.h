// Conturon's side of the PAC file (formats/pac.h, the extraction's rules and layout): the
// commands in frames and per frame, the file in seconds and 1/s.
//
// Layout (text): line 1 the base name; five empty lines; the frame count, the number of
// phrase commands P, the number of accent commands A, Fb in Hz; the lines "0.01", "0.0",
// "0"; seven empty lines; then P phrase lines "T0 T0e Ap alpha" and A accent lines
// "T1 T2 Aa beta", all "%7.4f" with times in seconds and time constants in 1/s.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "extract/model/types.h"
#include "formats/pac.h"

namespace extract {

// The commands as the file holds them: frames become seconds and time constants per frame
// 1/s, in single precision; Fb is exp(ln_fb).
formats::PacFile ToPacFile(std::span<const PhraseCommand> phrases,
                           std::span<const AccentCommand> accents, float ln_fb,
                           const std::string& name, int n_frames);

// The inverse: the file's commands in frames and per frame (single precision), ln_fb the
// logarithm of its Fb.
void FromPacFile(const formats::PacFile& file, std::vector<PhraseCommand>& phrases,
                 std::vector<AccentCommand>& accents, float& ln_fb);

// The file a run with base name `name` writes and reads: name + ".PAC".
std::string PacPath(const std::string& name);

// With io.memory the file is io.memory->pac, kept in memory, under the same rules.

// Writes the commands to name.PAC (through a temporary file in the same folder, so an
// existing file is replaced whole or not at all). Returns P + A; 0 when there is nothing
// to write ("*** warning : number of command is zero.\n" on io.err, no file touched) or the
// file cannot be written ("*** error : PAC-file open error.\n" on io.err). `stage` only
// tells the caller's stage and does not change the file.
int WritePac(std::span<const PhraseCommand> phrases, std::span<const AccentCommand> accents,
             float ln_fb, const std::string& name, int n_frames, int stage, const RunIo& io);

// Reads name.PAC into the lists and ln_fb. Prints "input pac: acc %i phr %i\n" on io.out.
// Returns P + A. Returns 0 and leaves lists and ln_fb unchanged when the file cannot be
// opened ("*** error : PAC-file open error.\n" on io.out) or does not follow the layout
// (a message naming the line on io.err). A file without commands sets empty lists and
// ln_fb, warns "*** warning : number of commands is zero.\n" on io.err and returns 0.
// file_read, when given, tells whether the file was read (with or without commands).
// With earlier_zero_rule (the earlier build) an amplitude of exactly 0 is read as negative.
int ReadPac(std::vector<PhraseCommand>& phrases, std::vector<AccentCommand>& accents, float& ln_fb,
            const std::string& name, const RunIo& io, bool* file_read = nullptr,
            bool earlier_zero_rule = false);

}  // namespace extract
