// Which build of the extraction program this is. The earlier build is compiled from the
// same sources with CONTURON_EARLIER_BUILD=1 (see extract/CMakeLists.txt); it differs in
// a few stage details that are marked by kEarlierBuild where they occur.
#pragma once

#ifndef CONTURON_EARLIER_BUILD
#define CONTURON_EARLIER_BUILD 0
#endif

namespace extract {

inline constexpr bool kEarlierBuild = CONTURON_EARLIER_BUILD != 0;

// Accent commands this short (frames, T2 - T1) or shorter are deleted.
inline constexpr float kShortAccentFrames = kEarlierBuild ? 4.0f : 5.0f;

}  // namespace extract
