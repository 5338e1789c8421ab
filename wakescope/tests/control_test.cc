/*
 * Checks that a connection leads to at most one dispatched message, whatever the peer sends. Bytes
 * go into one end of a socket pair and handleClient serves the other; a second thread is used only
 * where the peer stays silent or writes late. Outcomes are read from the captured log or the
 * activity snapshot.
 */
#include "control.h"

#include <gtest/gtest.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "activity.h"
#include "log_capture.h"
#include "options.h"
#include "test_phone.h"

namespace {

using vtx_test::LogCapture;
using wakescope_test::LoggedRecords;
using Texts = std::vector<std::string>;

// Zeroing first pads a short text with NULs. A text of 128 characters fills the field and leaves
// no terminator, which the termination test relies on.
std::string MessageBytes(int32_t action, const std::string& text) {
  ControlMessage m;
  memset(&m, 0, sizeof(m));
  m.action = action;
  memcpy(m.text, text.data(), std::min(text.size(), sizeof(m.text)));
  return std::string(reinterpret_cast<const char*>(&m), sizeof(m));
}

// Delivers bytes on a connection the peer then closes, and serves it.
void Serve(const std::string& bytes) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  // Ends the input, so a short message is recognised at once instead of after the handler's full
  // wait.
  close(fds[1]);
  handleClient(fds[0]);
  close(fds[0]);
}

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    debug_enabled = true;
    wakescope_test::SetUptimeText("10.00");
  }
  LogCapture capture_;
};

class ShortMessageTest : public ControlTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(ShortMessageTest, IsIgnoredAndNeverReplaysTheLastMessage) {
  Serve(MessageBytes(8, "earlier"));
  // Drops the output of the complete first message, so anything captured afterwards would come
  // from the cut one.
  capture_.Clear();
  Serve(MessageBytes(9, "later").substr(0, GetParam()));
  EXPECT_TRUE(capture_.Texts("Wakescope").empty());
}

// Four bytes carry the whole action but no text; 131 is one byte short of a message.
INSTANTIATE_TEST_SUITE_P(Lengths, ShortMessageTest, ::testing::Values(0u, 1u, 4u, 131u));

TEST_F(ControlTest, OnlyTheFirstMessageOfAConnectionIsRead) {
  // Two messages take 264 bytes and the filler brings the total to 4096; the handler stops reading
  // after 132.
  Serve(MessageBytes(1, "first") + MessageBytes(8, "second") + std::string(4096 - 264, 'x'));
  EXPECT_EQ(capture_.Texts("Wakescope"), (Texts{"recevd action=1 first", "c log     10.000, 1, first\n"}));
}

TEST_F(ControlTest, TextIsTerminatedWithin128Bytes) {
  Serve(MessageBytes(10, std::string(128, 'T')));
  EXPECT_EQ(LoggedRecords(capture_), Texts{"    10.000, 10, " + std::string(127, 'T') + "\n"});
}

TEST_F(ControlTest, MessageArrivingInPiecesIsWhole) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  const std::string bytes = MessageBytes(3, "on");
  // The split falls inside the four-byte action field.
  ASSERT_EQ(write(fds[1], bytes.data(), 2), 2);
  ASSERT_EQ(write(fds[1], bytes.data() + 2, 130), 130);
  close(fds[1]);
  handleClient(fds[0]);
  close(fds[0]);
  EXPECT_EQ(activitySnapshot().screen_on, 1);
}

TEST_F(ControlTest, PartialMessageFromAPeerThatStaysIsDroppedAfterItsWait) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  const std::string bytes = MessageBytes(3, "on");
  // Eleven bytes already hold the action and the text "on", so acting on the partial message would
  // switch the screen on and fail the check below.
  ASSERT_EQ(write(fds[1], bytes.data(), 11), 11);
  // Runs in another thread so that the test can bound the wait; 20 seconds is far above the
  // handler's 1000 ms.
  std::future<void> served = std::async(std::launch::async, [&] { handleClient(fds[0]); });
  // The peer never sends the rest nor closes; the server must give up on its own.
  ASSERT_EQ(served.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  close(fds[1]);
  close(fds[0]);
  EXPECT_EQ(activitySnapshot().screen_on, 0);
  EXPECT_TRUE(capture_.Texts("Wakescope").empty());
}

TEST_F(ControlTest, MessageWhosePiecesComeWithinTheWaitIsWhole) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  const std::string bytes = MessageBytes(3, "on");
  std::thread writer([&] {
    write(fds[1], bytes.data(), 11);
    // A pause of 200 ms stays well inside the handler's 1000 ms, which covers the whole message
    // and not each piece.
    usleep(200000);
    write(fds[1], bytes.data() + 11, bytes.size() - 11);
  });
  handleClient(fds[0]);
  writer.join();
  close(fds[1]);
  close(fds[0]);
  EXPECT_EQ(activitySnapshot().screen_on, 1);
}

TEST_F(ControlTest, ReadFailureIsLoggedAndNothingDispatched) {
  // The invalid descriptor makes read fail with EBADF, which gives the logged text.
  handleClient(-1);
  EXPECT_EQ(capture_.Texts("Wakescope"), Texts{"read failure? Bad file descriptor "});
}

}  // namespace
