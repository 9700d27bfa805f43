// The CSV parameter set of a recording: three small files beside it, read only.
//   base_tone.csv    groups of seven values: T1, T2, At12, T3, T4, At34, beta
//   base_phrase.csv  groups of three values: T0, Ap, alpha (T0e is not stored: 0)
//   base_param.csv   Fb, gamma on a line; a later line overrides an earlier one
// Values are separated by blanks, commas, tabs or line ends; a group may run over
// lines. A value that is not a number counts as 0. The readers echo what they read.
#pragma once

#include <iostream>
#include <ostream>
#include <string>

#include "core/model_params.h"
#include "io/file_result.h"

namespace editor {

struct CsvReadResult : FileResult {
  int leftOut = 0;  // commands of the file beyond the 100 the list holds
};

// Replaces params.tones by the file's commands; the last beta read becomes the list's
// default beta. Status 0 (and "Cannot open file <path>" on echo) when the file cannot
// be opened; the list is then unchanged.
CsvReadResult ReadToneCsv(const std::string& path, ModelParams& params,
                          std::ostream& echo = std::cout);
// Likewise for params.phrases; the last alpha read becomes the default alpha.
CsvReadResult ReadPhraseCsv(const std::string& path, ModelParams& params,
                            std::ostream& echo = std::cout);
// Sets Fb and gamma; a file without values gives Fb 130 and gamma 0.9. An Fb that is
// not above 0 is refused (message) and the previous Fb stays.
FileResult ReadParamCsv(const std::string& path, ModelParams& params,
                        std::ostream& echo = std::cout);

struct CsvSetResult {
  std::string tonePath, phrasePath, paramPath;
  std::string message;  // problems of the three readers, one per line; empty if none
};

// Loads the CSV set of a recording: creates each missing file empty, then reads the
// tone, phrase and parameter files in this order. The caller then takes m_alpha and
// m_beta from the lists' defaults and m_gamma from params.gamma.
CsvSetResult LoadCsvSet(const std::string& wavPath, ModelParams& params,
                        std::ostream& echo = std::cout);

}  // namespace editor
