// Word and syllable labels of an utterance and the syllable table.
//
// A label file has three header lines, then one line per label or boundary. A boundary
// line contains "sil", "#" or "<P>" anywhere; its first number is a time in seconds. A
// label line holds the label's end time in seconds, one ignored word and the label text.
// The labels do not influence the commands; they only pair each label with the rising
// and falling stretches of the high-frequency component that lie mostly inside it.
#pragma once

#include <string>
#include <vector>

#include "extract/model/types.h"

namespace extract {

// Reads the labels of the file at path (formats/label_file.h, Extraction()) into labels (on, off,
// dur in frames afterwards). Prints "opened", the syllable count and one line per label to io.out.
// When the file cannot be opened, prints "File %s could not be opened", waits for a key and leaves
// labels empty. Texts longer than the record holds are cut. Returns the number of labels.
int ReadSyllableLabels(const std::string& path, std::vector<SyllableLabel>& labels,
                       const RunIo& io);

// True when the segment [seg_start, seg_end] (frames) lies inside the label [on, off] or
// sticks out of it on one side by at most half its own length.
bool MostlyInside(float on, float off, float seg_start, float seg_end);

// Appends one line per pair of label and mostly-inside segment to the table at path
// ("syl_data.dat" in a run), each line in one write (base::OpenAppendLog: concurrent runs
// never mix lines, a symbolic link is refused). d_hfc is not needed: the segments carry
// their peaks. With io.memory the lines go to io.memory->syllables instead. Returns 0 (with a
// message) when the table cannot be opened or written, 1 otherwise.
int WriteSyllableTable(const std::string& path, const std::string& name,
                       const std::vector<SyllableLabel>& labels,
                       const std::vector<HfcSegment>& segments, const RunIo& io);

}  // namespace extract
