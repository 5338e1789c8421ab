// Reading the package list's lines; every field is checked, none trusted.
#include <string.h>

#include <algorithm>

#include "ecosock/selected_apps.h"
#include "package_list.h"

namespace ecosockd {

bool isSelectedPackage(const char* name, size_t length) {
  for (const SelectedApp& app : kSelectedApps) {
    size_t appLength = strlen(app.name);
    bool family = appLength > 0 && app.name[appLength - 1] == '.';
    if (family ? length > appLength && memcmp(name, app.name, appLength) == 0
               : length == appLength && memcmp(name, app.name, appLength) == 0) {
      return true;
    }
  }
  return false;
}

// A uid field: decimal digits only, an installed application's id.
static bool parseApplicationId(const char* field, size_t length, uid_t* appId) {
  if (length == 0 || length > 5) return false;
  uid_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
    value = value * 10 + static_cast<uid_t>(field[i] - '0');
  }
  if (value < kFirstApplicationId || value > kLastApplicationId) return false;
  *appId = value;
  return true;
}

static void parseLine(const char* line, size_t length, std::vector<uid_t>* appIds) {
  const char* end = line + length;
  const char* nameEnd = static_cast<const char*>(memchr(line, ' ', length));
  if (nameEnd == nullptr || nameEnd == line) return;
  if (!isSelectedPackage(line, static_cast<size_t>(nameEnd - line))) return;
  const char* uid = nameEnd + 1;
  const char* uidEnd = static_cast<const char*>(memchr(uid, ' ', static_cast<size_t>(end - uid)));
  if (uidEnd == nullptr) uidEnd = end;
  uid_t appId = 0;
  if (!parseApplicationId(uid, static_cast<size_t>(uidEnd - uid), &appId)) return;
  if (std::find(appIds->begin(), appIds->end(), appId) != appIds->end()) return;
  if (appIds->size() < kMaxSelectedAppIds) appIds->push_back(appId);
}

void parsePackageList(const char* text, size_t length, bool complete,
                      std::vector<uid_t>* appIds) {
  appIds->clear();
  size_t start = 0;
  while (start < length) {
    const char* newline = static_cast<const char*>(memchr(text + start, '\n', length - start));
    if (newline == nullptr && !complete) return;
    size_t end = newline == nullptr ? length : static_cast<size_t>(newline - text);
    parseLine(text + start, end - start, appIds);
    start = end + 1;
  }
}

}  // namespace ecosockd
