// The two builds of the extraction program and where they differ. Conturon-earlier is the
// same library and program as Conturon with kEarlierVariant chosen when it starts; a run
// carries its variant (Run::variant, SearchContext::variant), and each stage that differs
// reads its value or choice from there.
#pragma once

#include <cstddef>

namespace extract {

struct BuildVariant {
  // The earlier build's own console and log lines: "Found smaller value at %i" of the
  // minimum test, "phrase start %i %f" per phrase candidate, the bounds after the pause
  // constraints, the accent list after the separate accent fit, "acc_cnt %i" after the
  // short-command pass and the count before a deletion in its log line.
  bool earlier_messages;

  // Contour preparation.
  bool remove_spikes;       // step 5 clears spikes before the logarithms
  int smoothing_window_ms;  // length of the smoothing windows

  // Initial accent commands.
  bool drop_last_minimum_command;   // the last hfc minimum of the scan opens no command
  int short_segment_frames;         // hfc stretches this short open or close nothing
  bool close_at_strict_minimum;     // a fall closes a command only if it ends in a minimum
  bool first_rise_lead;             // the first segment's rise opens 20 frames before its start
  std::size_t fall_start_segments;  // a long fall among these first segments opens a command
  float first_bound_lead;           // T1min of the first command: first pause end - this / beta
  bool onset_before_pause_end;      // a command beginning in a pause starts 1 / beta before its end
  float pause_bound_lead;           // ... and gets T1min = pause end - this / beta
  bool bound_pause_neighbours;      // the commands on both sides of a pause get bounds at it
  float short_accent_frames;        // commands this short (T2 - T1) or shorter are deleted
  bool short_accent_leaves_middle;  // a deleted short command with free ends hands its
                                    // middle to both neighbours
  bool deletion_moves_on;  // after a deletion the next position is examined, so the command
                           // that moved into the freed one is passed over

  // Initial phrase commands.
  float phrase_spacing_frames;  // candidates this far apart, half of it the minimum's window;
                                // 0: 1 / alpha
  float initial_ap;             // every Ap after PlacePhrasesAtPauses

  // Refinement and pruning.
  bool reread_commands_per_step;     // steps 15 and 16 start from the PAC file
  bool stop_at_negative_amplitudes;  // SearchAa shows a negative amplitude and waits
  bool limit_pause_phrase_rise;      // a command next to a pause moves up to 0.5 / alpha before
                                     // the pause end only
  float first_phrase_lead;  // > 0: the first phrase command stays this many frames before the
                            // onset; 0: at the rise time 1 / alpha of its response

  // The PAC file.
  bool zero_amplitude_is_negative;  // an accent amplitude of exactly 0 is read with pol -1
};

inline constexpr BuildVariant kCurrentVariant{
    .earlier_messages = false,
    .remove_spikes = true,
    .smoothing_window_ms = 250,
    .drop_last_minimum_command = true,
    .short_segment_frames = 5,
    .close_at_strict_minimum = true,
    .first_rise_lead = true,
    .fall_start_segments = 2,
    .first_bound_lead = 4.0f,
    .onset_before_pause_end = true,
    .pause_bound_lead = 2.0f,
    .bound_pause_neighbours = true,
    .short_accent_frames = 5.0f,
    .short_accent_leaves_middle = true,
    .deletion_moves_on = false,
    .phrase_spacing_frames = 0.0f,
    .initial_ap = 0.1f,
    .reread_commands_per_step = false,
    .stop_at_negative_amplitudes = true,
    .limit_pause_phrase_rise = true,
    .first_phrase_lead = 0.0f,
    .zero_amplitude_is_negative = false,
};

inline constexpr BuildVariant kEarlierVariant{
    .earlier_messages = true,
    .remove_spikes = false,
    .smoothing_window_ms = 100,
    .drop_last_minimum_command = false,
    .short_segment_frames = 4,
    .close_at_strict_minimum = false,
    .first_rise_lead = false,
    .fall_start_segments = 1,
    .first_bound_lead = 1.0f,
    .onset_before_pause_end = false,
    .pause_bound_lead = 1.0f,
    .bound_pause_neighbours = false,
    .short_accent_frames = 4.0f,
    .short_accent_leaves_middle = false,
    .deletion_moves_on = true,
    .phrase_spacing_frames = 75.0f,
    .initial_ap = 0.0f,
    .reread_commands_per_step = true,
    .stop_at_negative_amplitudes = false,
    .limit_pause_phrase_rise = false,
    .first_phrase_lead = 50.0f,
    .zero_amplitude_is_negative = true,
};

// The variant a new Run or SearchContext takes, and the one of the stage functions without
// a run when the caller names none: kCurrentVariant unless SelectStartVariant chose another
// when the program (or a test executable) started. The programs pass their variant to
// RunConturon and need no selection. The selected table must outlive every later use
// (kCurrentVariant or kEarlierVariant).
const BuildVariant& StartVariant();
void SelectStartVariant(const BuildVariant& variant);

}  // namespace extract
