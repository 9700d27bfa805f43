// The editor's side of the PAC parameter file shared with the extraction program.
//
// Layout: line 1 a name, lines 2-6 empty, then the frame count, the numbers of phrase
// and tone commands, Fb (Hz), three header values carried from file to file, lines
// 14-20 empty, and one line per command: phrase commands "T0 T0e Ap alpha", then tone
// commands "T1 T2 At12 beta" (seconds, 1/s). Read and written by formats/pac.h under
// the editor's rules and layout: the empty lines may vary, and a file that ends before
// its announced commands keeps those it holds.
#pragma once

#include <string>

#include "core/model_params.h"
#include "formats/pac.h"
#include "io/file_result.h"

namespace editor {

inline constexpr const char* kPacNotFound = "Pac File not found!";
// Ends in the full-width question mark U+FF1F.
inline constexpr const char* kPacOverwriteQuestion =
    "The file exists already. Overwrite it\xEF\xBC\x9F";
inline constexpr const char* kPacOpenFilter = "PAC Files (*.PAC)|*.PAC|All Files(*.*)|*.*||";
inline constexpr const char* kPacSaveFilter = "PAC Files (*.PAC)|*.PAC|All File(*.*)|*.*||";

struct PacReadResult : FileResult {
  int phrasesLeftOut = 0;  // commands in the file beyond the 100 a list holds
  int tonesLeftOut = 0;
};

// Reads a PAC file into params: name, frame count, Fb, the header values and both
// lists (tone commands get no second part); gamma becomes 0.9; the lists' default
// alpha and beta stay. Status 0, with params untouched, when the file cannot be
// opened or its header is not a PAC header. Commands beyond 100 per list and a file
// that ends before its announced commands are reported in message (status 1).
PacReadResult ReadPacFile(const std::string& path, ModelParams& params);

// Writes params as a PAC file, replacing path only once the whole file is written.
// The caller sets params.frameCount first. Status 0 and a message on failure.
FileResult WritePacFile(const std::string& path, const ModelParams& params);

// Text of the PAC file of WritePacFile; its name line is PacNameLine(path).
std::string FormatPac(const std::string& path, const ModelParams& params);

// The parameter set as the file FormatPac writes, before its layout.
formats::PacFile PacFileOf(const std::string& path, const ModelParams& params);

// The commands as a TextGrid (point tier "phrase", interval tier "accent"; as Conturon's
// --textgrid writes them), written through a temporary file. Status 1 when written.
FileResult WriteCommandTextGrid(const std::string& path, const ModelParams& params);

// The name line written into a PAC file: path with its file name cut before the first
// ".PAC" (letter case counts); the whole path when the file name holds none.
std::string PacNameLine(const std::string& path);

// File name proposed by "Open PAC" and "Save PAC" for a recording: its path with the
// extension of the file name replaced by ".PAC"; empty without a recording.
std::string ProposedPacPath(const std::string& wavPath);

// The path "Save PAC" writes for a chosen name: ".PAC" is appended unless the file
// name holds ".PAC" after its first character.
std::string SavePacPath(const std::string& chosen);

// What LoadPac gives the alpha and beta boxes after a read: the time constant of the
// first command, or the list's default when the list is empty.
double FirstAlpha(const ModelParams& params);
double FirstBeta(const ModelParams& params);

// User message for commands of a file that did not fit; empty when none were left out.
std::string LeftOutMessage(const std::string& path, int phrasesLeftOut, int tonesLeftOut);

}  // namespace editor
