// Sensor readings fed to the stand-in as text lines "x y z", one event per complete line.
#ifndef VTX_ANDROID_SENSOR_FEED_H
#define VTX_ANDROID_SENSOR_FEED_H

#include <stddef.h>
#include <sys/types.h>

namespace android_sensor {

constexpr size_t kFeedLineMax = 128;

// Reads the complete line at offset of the file at path into line
// (terminated, without its newline). Returns the bytes the line takes in
// the file, 0 when no complete line is there yet. An over-long line is
// consumed with an empty text.
size_t ReadFeedLine(const char* path, off_t offset, char* line, size_t size);

// Three floats separated by blanks; false for anything else.
bool ParseFeedValues(const char* line, float values[3]);

}  // namespace android_sensor

#endif
