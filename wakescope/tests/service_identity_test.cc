// The daemon with the rights wakescope.rc gives it (user system and its
// groups, no root) in a /data/log made as init makes it: every file gets its
// owner and mode, and the second start rotates the first one's log.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "daemon_harness.h"
#include "files.h"
#include "spawn_program.h"

namespace {

using vtx_test::ReadFileOr;
using wakescope_test::DaemonTest;
using wakescope_test::kEnableFile;
using wakescope_test::kLog;

struct Owned {
  mode_t mode;
  uid_t uid;
  gid_t gid;
  bool operator==(const Owned& o) const { return mode == o.mode && uid == o.uid && gid == o.gid; }
};

std::ostream& operator<<(std::ostream& os, const Owned& o) {
  return os << std::oct << o.mode << std::dec << " " << o.uid << ":" << o.gid;
}

Owned OwnerOf(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {0, 0, 0};
  return {st.st_mode & 07777, st.st_uid, st.st_gid};
}

TEST_F(DaemonTest, WithTheRightsOfItsServiceEveryFileGetsItsOwnerAndMode) {
  wakescope_test::PreparePhone(wakescope_test::PhoneSetup());
  ASSERT_EQ(chmod("/data/log", 0750), 0);
  StartPrepared(true);
  int status = -1;
  const pid_t ctl = vtx_test::SpawnProgramAs({2000, 2000, {1007}}, WAKESCOPE_CTL_BIN, {"1", "from shell"});
  ASSERT_EQ(vtx_test::WaitProgram(ctl, 30000, &status), 0);
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(daemon_.WaitForRecord("  1000.000, 1, from shell\n")) << daemon_.Output();
  ASSERT_TRUE(wakescope_test::WaitForFileEnding(kLog + "0", "  1000.000, 1, from shell\n"));

  EXPECT_EQ(OwnerOf(kEnableFile), (Owned{0664, 1000, 2000}));
  EXPECT_EQ(ReadFileOr(kEnableFile), "\n");
  EXPECT_EQ(OwnerOf(kLog + "0"), (Owned{0644, 1000, 1000}));
  EXPECT_FALSE(vtx_test::PathExists("/data/log/wakescopeTEMPDATE"));
  const std::string first = ReadFileOr(kLog + "0");
  EXPECT_EQ(first.substr(first.find('\n') + 1), "  1000.000, 1, from shell\n");

  ASSERT_TRUE(daemon_.StartAsService());
  ASSERT_TRUE(daemon_.WaitForText("rename log " + kLog + "0 -> " + kLog + "1 ret=0")) << daemon_.Output();
  for (int i = 0; i < 3000 && wakescope_test::SendRaw("") != 0; ++i) usleep(10000);
  EXPECT_EQ(ReadFileOr(kLog + "1"), first);
  EXPECT_EQ(OwnerOf(kLog + "0"), (Owned{0644, 1000, 1000}));
  EXPECT_EQ(OwnerOf(kEnableFile), (Owned{0664, 1000, 2000}));
}

}  // namespace
