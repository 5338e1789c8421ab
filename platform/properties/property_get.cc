// System properties on a host: the build's own property file stands in for the
// property service, so a missing file or key reads as unset, as on a phone.

#include <cutils/properties.h>

#include <stdio.h>
#include <string.h>

namespace {

const char kBuildPropPath[] = "/system/build.prop";

// Copies at most PROPERTY_VALUE_MAX - 1 bytes and always terminates.
int CopyValue(char* value, const char* from, size_t len) {
  if (len > PROPERTY_VALUE_MAX - 1) len = PROPERTY_VALUE_MAX - 1;
  memcpy(value, from, len);
  value[len] = '\0';
  return static_cast<int>(len);
}

// Drops the rest of a line that did not fit the buffer.
void SkipRestOfLine(FILE* f) {
  int c;
  while ((c = fgetc(f)) != EOF && c != '\n') {
  }
}

size_t TrimmedLength(const char* s) {
  size_t n = strlen(s);
  while (n > 0 && (s[n - 1] == '\n' || s[n - 1] == '\r' || s[n - 1] == ' ' || s[n - 1] == '\t')) {
    --n;
  }
  return n;
}

// Finds key in the property file; returns the value's length or -1.
int LookUp(const char* key, char* value) {
  FILE* f = fopen(kBuildPropPath, "re");
  if (f == nullptr) return -1;
  const size_t key_len = strlen(key);
  char line[1024];
  int found = -1;
  while (fgets(line, sizeof(line), f) != nullptr) {
    const size_t n = strlen(line);
    if (n > 0 && line[n - 1] != '\n') SkipRestOfLine(f);
    if (line[0] == '#') continue;
    if (strncmp(line, key, key_len) != 0 || line[key_len] != '=') continue;
    const char* v = line + key_len + 1;
    found = CopyValue(value, v, TrimmedLength(v));  // the last definition wins, as in init
  }
  fclose(f);
  return found;
}

}  // namespace

extern "C" int property_get(const char* key, char* value, const char* default_value) {
  if (value == nullptr) return -1;
  int len = key != nullptr ? LookUp(key, value) : -1;
  if (len > 0) return len;
  if (default_value != nullptr) return CopyValue(value, default_value, strlen(default_value));
  value[0] = '\0';
  return 0;
}
