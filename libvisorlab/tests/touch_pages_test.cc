// Touch delta and absolute pages: the first page waits for the second.
#include "touch_pages.h"

#include <android/log.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"

namespace {

using vtx_test::LogCapture;

std::vector<uint8_t> Page(uint8_t type, uint8_t page, int count, int first) {
  std::vector<uint8_t> report(64, 0);
  report[0] = type;
  report[3] = page;
  for (int k = 0; k < count; ++k) {
    int value = (first + k) * 0x0123 - 0x4000;  // negative ones too
    report[4 + 2 * k] = static_cast<uint8_t>((value >> 8) & 0xFF);
    report[5 + 2 * k] = static_cast<uint8_t>(value & 0xFF);
  }
  return report;
}

int16_t Expected(int index) { return static_cast<int16_t>(index * 0x0123 - 0x4000); }

TEST(VisorlabTouch, TwoPagesFillFortyNineValues) {
  int16_t values[kTouchBufferSize];
  for (int16_t& v : values) v = 0x5555;
  std::vector<uint8_t> first = Page(0x26, 1, 30, 0);
  std::vector<uint8_t> second = Page(0x26, 0, 19, 30);
  second[4 + 2 * 19] = 0x77;  // past the 19 values of the second page
  EXPECT_EQ(DecodeTouchPage(first.data(), values, "DeltaBuffer"), kTouchFirstPage);
  for (int k = 0; k < 30; ++k) EXPECT_EQ(values[k], Expected(k)) << k;
  EXPECT_EQ(values[30], 0x5555);
  EXPECT_EQ(DecodeTouchPage(second.data(), values, "DeltaBuffer"), kTouchSecondPage);
  for (int k = 0; k < kTouchValues; ++k) EXPECT_EQ(values[k], Expected(k)) << k;
  for (int k = kTouchValues; k < kTouchBufferSize; ++k) EXPECT_EQ(values[k], 0x5555) << k;
}

TEST(VisorlabTouch, SecondPageAloneKeepsTheFirstValues) {
  int16_t values[kTouchBufferSize] = {};
  values[0] = 42;
  std::vector<uint8_t> second = Page(0x27, 2, 19, 30);
  EXPECT_EQ(DecodeTouchPage(second.data(), values, "ABSBuffer"), kTouchSecondPage);
  EXPECT_EQ(values[0], 42);
  EXPECT_EQ(values[48], Expected(48));
}

TEST(VisorlabTouch, EachValueIsLogged) {
  int16_t values[kTouchBufferSize] = {};
  std::vector<uint8_t> first(64, 0);
  first[0] = 0x27;
  first[3] = 1;
  first[4] = 0xAB;
  first[5] = 0xCD;
  first[62] = 0x01;
  first[63] = 0x02;
  LogCapture log;
  DecodeTouchPage(first.data(), values, "ABSBuffer");
  std::vector<std::string> texts = log.Texts("VISORLAB_log");
  ASSERT_EQ(texts.size(), 30u);
  EXPECT_EQ(texts[0], "VISORLAB i = 0 msgType = 6 ABSBuffer = abcd  ab cd");
  EXPECT_EQ(texts[1], "VISORLAB i = 1 msgType = 6 ABSBuffer = 0  0 0");
  EXPECT_EQ(texts[29], "VISORLAB i = 29 msgType = 6 ABSBuffer = 102  1 2");
  EXPECT_EQ(log.Lines()[0].priority, ANDROID_LOG_DEBUG);
}

}  // namespace
