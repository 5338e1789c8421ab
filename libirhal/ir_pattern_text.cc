// The driver's line format: "carrier," followed by the durations joined by commas.

#include <errno.h>
#include <stdio.h>

#include "ir_internal.h"

namespace irhal {
namespace {

// Appends one formatted piece; false when it would not fit with the terminator.
// snprintf is given only the room that is left, so the text never overruns.
bool Append(char* text, size_t size, size_t* used, const char* format, int value,
            const char* suffix) {
  const size_t room = size - *used;
  const int n = snprintf(text + *used, room, format, value, suffix);
  if (n < 0 || static_cast<size_t>(n) >= room) {
    text[*used] = '\0';
    return false;
  }
  *used += static_cast<size_t>(n);
  return true;
}

}  // namespace

int FormatPatternText(int carrier_freq, const int pattern[], int pattern_len, char* text,
                      size_t size) {
  size_t used = 0;
  text[0] = '\0';
  if (!Append(text, size, &used, "%d%s", carrier_freq, ",")) return -E2BIG;
  for (int i = 0; i < pattern_len; ++i) {
    const char* suffix = i + 1 < pattern_len ? "," : "";
    if (!Append(text, size, &used, "%d%s", pattern[i], suffix)) return -E2BIG;
  }
  return static_cast<int>(used);
}

}  // namespace irhal
