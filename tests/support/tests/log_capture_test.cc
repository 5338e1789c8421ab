/*
 * Logs through __android_log_print while a LogCapture is alive, then checks that the formatted
 * lines come back in order and unaltered, a trailing line break included, and that Clear() empties
 * the capture.
 */
#include <android/log.h>
#include <gtest/gtest.h>

#include "log_capture.h"

namespace vtx_test {
namespace {

TEST(LogCapture, KeepsPriorityTagAndExactText) {
  LogCapture cap;
  __android_log_print(ANDROID_LOG_DEBUG, "TagA", "value %d\n", 7);
  __android_log_print(ANDROID_LOG_ERROR, "TagB", "%s:%d x", "fn", 12);
  const std::vector<LogLine> expected = {{ANDROID_LOG_DEBUG, "TagA", "value 7\n"},
                                         {ANDROID_LOG_ERROR, "TagB", "fn:12 x"}};
  EXPECT_EQ(expected, cap.Lines());
  EXPECT_EQ(std::vector<std::string>{"fn:12 x"}, cap.Texts("TagB"));
  cap.Clear();
  EXPECT_TRUE(cap.Lines().empty());
}

}  // namespace
}  // namespace vtx_test
