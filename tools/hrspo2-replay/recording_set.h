#ifndef HRSPO2_RECORDING_SET_H
#define HRSPO2_RECORDING_SET_H

// The scorable recordings of a folder: every NAME.csv beside a NAME.ref.csv.

#include <string>
#include <vector>

// Names (without ".csv") in byte order; false, with the reason, when the
// folder cannot be read.
bool list_scored_recordings(const std::string& dir, std::vector<std::string>* names,
                            std::string* why);

#endif
