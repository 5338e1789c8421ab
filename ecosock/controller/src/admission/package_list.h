// Which application ids belong to the selected packages, as the platform's
// package list says.
#ifndef ECOSOCK_CONTROLLER_ADMISSION_PACKAGE_LIST_H
#define ECOSOCK_CONTROLLER_ADMISSION_PACKAGE_LIST_H

#include <stddef.h>
#include <sys/types.h>

#include <vector>

namespace ecosockd {

// One line per package: name, uid, then other fields, separated by spaces.
constexpr const char* kPackageListPath = "/data/system/packages.list";
// A phone's list with hundreds of packages is tens of kilobytes; what lies
// beyond this is not read.
constexpr size_t kMaxPackageListBytes = 1024 * 1024;
// Every user profile runs an application under uid = user * 100000 + its id.
constexpr uid_t kUserOffset = 100000;
// Installed applications get their ids from this range.
constexpr uid_t kFirstApplicationId = 10000;
constexpr uid_t kLastApplicationId = 19999;
// More than the nine packages need, even with several that begin with a
// selected prefix; further matches are ignored.
constexpr size_t kMaxSelectedAppIds = 64;

// True for the name of a selected package: one of the full names, or one
// that begins with a name ending in '.', which selects a whole family.
bool isSelectedPackage(const char* name, size_t length);

// The application ids that the list's text gives selected packages, each
// once. Lines with a uid that is not a plain decimal application id are
// skipped; an unfinished last line is used only when complete is true (the
// text is the whole file).
void parsePackageList(const char* text, size_t length, bool complete,
                      std::vector<uid_t>* appIds);

// Whether appId belongs to a selected package in the list as it is now. The
// list is read again whenever its file changed; while it cannot be read, no
// id does, and the reason is logged once.
bool isSelectedAppId(uid_t appId);

}  // namespace ecosockd

#endif  // ECOSOCK_CONTROLLER_ADMISSION_PACKAGE_LIST_H
