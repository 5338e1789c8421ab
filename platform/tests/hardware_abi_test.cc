#include <gtest/gtest.h>
#include <stddef.h>

#include "hardware/consumerir.h"

namespace {

// The module loader and the infrared service are built against this layout.
TEST(HardwareAbi, RecordSizesAndOffsets) {
  const size_t word = sizeof(void*);
  EXPECT_EQ(HARDWARE_MODULE_TAG, 0x48574d54u);
  EXPECT_EQ(HARDWARE_DEVICE_TAG, 0x48574454u);
  EXPECT_EQ(offsetof(hw_module_t, id), 8u);
  EXPECT_EQ(sizeof(hw_module_t), word == 8 ? 8 + 5 * 8 + 25 * 8 : 32 * 4u);
  EXPECT_EQ(sizeof(hw_device_t), word == 8 ? 16 + 12 * 8 + 8 : 16 * 4u);
  EXPECT_EQ(offsetof(consumerir_device_t, transmit), sizeof(hw_device_t));
  EXPECT_EQ(sizeof(consumerir_device_t), sizeof(hw_device_t) + 8 * word);
  EXPECT_EQ(sizeof(consumerir_freq_range_t), 8u);
}

}  // namespace
