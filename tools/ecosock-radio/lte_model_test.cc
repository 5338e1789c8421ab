#include "lte_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Round figures, so that every expected value is plain arithmetic.
const LteParameters kPlain = {
    .promotionSeconds = 1.0,
    .promotionWatts = 2.0,
    .tailSeconds = 10.0,
    .tailWatts = 1.0,
    .idleWatts = 0.1,
};

TEST(LteModel, PromotionsTailsAndEnergyOfPacketSeries) {
  struct Case {
    std::vector<double> packets;  // seconds from the window's start (100 s)
    int promotions;
    double connected;
    double joules;
  };
  const Case cases[] = {
      {{}, 0, 0, 100 * 0.1},
      {{10}, 1, 10, 2 + 10 + 89 * 0.1},
      // Inside the tail: no promotion, the tail restarts.
      {{10, 15}, 1, 14, 2 + 14 + 85 * 0.1},
      // After the tail: a second promotion.
      {{10, 30}, 2, 20, 4 + 20 + 78 * 0.1},
      {{10, 21}, 2, 20, 4 + 20 + 78 * 0.1},
      // During the promotion: nothing more.
      {{10, 10.5}, 1, 10, 2 + 10 + 89 * 0.1},
      // A tail past the window counts only inside it.
      {{95}, 1, 4, 2 + 4 + 95 * 0.1},
      // Packets outside the window are not counted.
      {{-1, 100, 150}, 0, 0, 100 * 0.1},
  };
  for (const Case& c : cases) {
    std::vector<int64_t> times;
    for (double t : c.packets) times.push_back(static_cast<int64_t>(t * 1e6) + 5000000);
    RadioUse use = replayPackets(kPlain, times.data(), times.size(), 5000000, 105000000);
    EXPECT_EQ(c.promotions, use.promotions) << c.packets.size();
    EXPECT_NEAR(c.connected, use.connectedSeconds, 1e-9) << c.packets.size();
    EXPECT_NEAR(c.joules, use.energyJoules, 1e-9) << c.packets.size();
  }
}

TEST(LteModel, PublishedParameters) {
  EXPECT_DOUBLE_EQ(0.2601, kHuang2012.promotionSeconds);
  EXPECT_DOUBLE_EQ(1.2107, kHuang2012.promotionWatts);
  EXPECT_DOUBLE_EQ(11.576, kHuang2012.tailSeconds);
  EXPECT_DOUBLE_EQ(1.06, kHuang2012.tailWatts);
  EXPECT_NEAR(0.02005, kHuang2012.idleWatts, 1e-5);
}

}  // namespace
