// Feeds arbitrary text to the package list's line reader, whole and cut.
#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <vector>

#include "admission/package_list.h"

namespace {

void check(const std::vector<uid_t>& ids) {
  if (ids.size() > ecosockd::kMaxSelectedAppIds) __builtin_trap();
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] < ecosockd::kFirstApplicationId || ids[i] > ecosockd::kLastApplicationId) {
      __builtin_trap();
    }
    if (std::find(ids.begin() + static_cast<long>(i) + 1, ids.end(), ids[i]) != ids.end()) {
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so reading past the end is caught.
  std::vector<char> text(data, data + size);
  std::vector<uid_t> whole, cut;
  ecosockd::parsePackageList(text.data(), text.size(), true, &whole);
  check(whole);
  ecosockd::parsePackageList(text.data(), text.size(), false, &cut);
  check(cut);
  // A cut text gives no id the whole one does not.
  for (uid_t id : cut) {
    if (std::find(whole.begin(), whole.end(), id) == whole.end()) __builtin_trap();
  }
  return 0;
}
