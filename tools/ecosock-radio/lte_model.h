// A radio state model of a 4G LTE phone: the promotions and energy that a
// series of packet times costs.
#ifndef ECOSOCK_RADIO_LTE_MODEL_H
#define ECOSOCK_RADIO_LTE_MODEL_H

#include <stddef.h>
#include <stdint.h>

struct LteParameters {
  double promotionSeconds;  // RRC_IDLE to RRC_CONNECTED
  double promotionWatts;
  double tailSeconds;       // inactivity timer: RRC_CONNECTED kept after the last packet
  double tailWatts;         // average power over the tail (DRX in RRC_CONNECTED)
  double idleWatts;         // average power in RRC_IDLE (paging DRX)
};

// Huang et al., "A Close Examination of Performance and Power Characteristics
// of 4G LTE Networks", MobiSys 2012, Table 3.
extern const LteParameters kHuang2012;

struct RadioUse {
  int promotions;
  double connectedSeconds;  // promotions not included
  double energyJoules;      // over the whole window
};

// Replays packet times (microseconds, ascending) over the window [start, end):
// a packet in RRC_IDLE costs a promotion, every packet restarts the tail.
RadioUse replayPackets(const LteParameters& model, const int64_t* times, size_t count,
                       int64_t start, int64_t end);

#endif  // ECOSOCK_RADIO_LTE_MODEL_H
