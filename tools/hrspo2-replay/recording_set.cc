/*
 * Scans a folder once and collects the base name of each CSV that has a regular reference file
 * beside it. Names arrive in directory order, so they are sorted at the end to give the same list
 * on any file system.
 */
#include "recording_set.h"

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

// The strict > means a file called just ".csv" does not match, so no empty name can result.
bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool is_regular_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool list_scored_recordings(const std::string& dir, std::vector<std::string>* names,
                            std::string* why) {
  DIR* d = opendir(dir.c_str());
  if (!d) {
    *why = "cannot read " + dir + ": " + strerror(errno);
    return false;
  }
  // Cleared once the folder is open, so a failure leaves the caller's list as it was.
  names->clear();
  const std::string csv = ".csv", ref = ".ref.csv";
  while (dirent* e = readdir(d)) {
    const std::string file = e->d_name;
    // A reference is itself a .csv; it is never a recording of its own.
    if (!ends_with(file, csv) || ends_with(file, ref)) continue;
    const std::string name = file.substr(0, file.size() - csv.size());
    if (is_regular_file(dir + "/" + file) && is_regular_file(dir + "/" + name + ref))
      names->push_back(name);
  }
  closedir(d);
  std::sort(names->begin(), names->end());
  return true;
}
