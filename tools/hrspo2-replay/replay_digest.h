#ifndef HRSPO2_REPLAY_DIGEST_H
#define HRSPO2_REPLAY_DIGEST_H

// One number for all reports of a replay, from their exact bits, so the
// outputs of two builds or targets can be compared at a glance.

#include <stdint.h>

#include <vector>

#include "replay_driver.h"

// FNV-1a over index, ready, hr, spo2, sq and interval of every report.
uint32_t report_digest(const std::vector<replay_report>& reports);

#endif
