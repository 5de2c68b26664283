// FILETIME, Windows' file times (100-nanosecond steps since 1601-01-01 UTC), to and
// from the FileTime the file layer keeps (seconds and nanoseconds since 1970 UTC).
#pragma once

#include <windows.h>

#include <cstdint>

#include "presets/file_ops.h"

namespace larkbox {

inline constexpr std::int64_t kFileTimeStepsPerSecond = 10'000'000;
inline constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;

// The nanoseconds below a step are dropped.
inline FILETIME toFileTime(const FileTime& time) {
  const std::int64_t steps = (time.seconds + kSecondsFrom1601To1970) * kFileTimeStepsPerSecond +
                             static_cast<std::int64_t>(time.nanoseconds / 100);
  const auto bits = static_cast<std::uint64_t>(steps);
  return {static_cast<DWORD>(bits & 0xFFFFFFFF), static_cast<DWORD>(bits >> 32)};
}

// Times before 1970 come out with a negative second and the nanoseconds above it.
inline FileTime fromFileTime(const FILETIME& time) {
  const auto steps = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  const std::int64_t sinceEpoch = steps - kSecondsFrom1601To1970 * kFileTimeStepsPerSecond;
  std::int64_t seconds = sinceEpoch / kFileTimeStepsPerSecond;
  std::int64_t rest = sinceEpoch % kFileTimeStepsPerSecond;
  if (rest < 0) {
    rest += kFileTimeStepsPerSecond;
    --seconds;
  }
  return {seconds, static_cast<std::uint32_t>(rest * 100)};
}

}  // namespace larkbox
