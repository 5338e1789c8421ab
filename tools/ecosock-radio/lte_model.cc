// The state machine of the model: RRC_IDLE, promotion, RRC_CONNECTED with its
// tail. A packet during a promotion or a tail only extends the connection.
#include "lte_model.h"

// Table 3 of the paper: promotion 260.1 ms at 1210.7 mW; tail 11.576 s at
// 1060.0 mW; RRC_IDLE wakes for 43.2 ms at 594.3 mW every 1280.2 ms.
const LteParameters kHuang2012 = {
    .promotionSeconds = 0.2601,
    .promotionWatts = 1.2107,
    .tailSeconds = 11.576,
    .tailWatts = 1.0600,
    .idleWatts = 0.5943 * 43.2 / 1280.2,
};

RadioUse replayPackets(const LteParameters& model, const int64_t* times, size_t count,
                       int64_t start, int64_t end) {
  RadioUse use = {0, 0.0, 0.0};
  const double window = (end - start) / 1e6;
  if (window <= 0) return use;
  double connectedUntil = -1.0;  // seconds from start; radio idle before it
  double busy = 0.0;             // seconds spent promoting or connected
  for (size_t i = 0; i < count; ++i) {
    double t = (times[i] - start) / 1e6;
    if (t < 0 || t >= window) continue;
    if (t >= connectedUntil) {
      use.promotions += 1;
      busy += model.promotionSeconds;
      use.energyJoules += model.promotionSeconds * model.promotionWatts;
      double from = t + model.promotionSeconds;
      connectedUntil = from + model.tailSeconds;
      use.connectedSeconds += model.tailSeconds;
      continue;
    }
    // The tail restarts: the part not yet spent is replaced by a full one.
    double extended = t + model.tailSeconds;
    if (extended > connectedUntil) {
      use.connectedSeconds += extended - connectedUntil;
      connectedUntil = extended;
    }
  }
  // The last tail may run past the window; only the part inside counts.
  if (connectedUntil > window) use.connectedSeconds -= connectedUntil - window;
  if (use.connectedSeconds < 0) use.connectedSeconds = 0;
  busy += use.connectedSeconds;
  use.energyJoules += use.connectedSeconds * model.tailWatts;
  double idle = window - busy;
  if (idle > 0) use.energyJoules += idle * model.idleWatts;
  return use;
}
