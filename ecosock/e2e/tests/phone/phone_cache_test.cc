// The agent's cache file in an application: synced before it takes the
// file's name, written off the application's threads and without holding
// up their tracked calls, and what dead processes left behind removed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files.h"
#include "wire_controller.h"

#include "phone_fixture.h"

namespace ecosock_e2e {
namespace {

// The cache file's new content is on the disk before it takes the file's
// name.
TEST_F(EcosockPhone, CacheDumpIsSyncedBeforeItReplacesTheFile) {
  WireController controller;
  const std::string cache = CacheFileOf(kApp);
  App app;
  ASSERT_TRUE(StartBesideStandIn(&controller, &app, {"learn", cache}, ECOSOCK_SYNC_PROBE_SO))
      << app.Output();
  std::string fd = OpenedFd(&app);
  ASSERT_NE("", fd) << app.Output();
  ASSERT_EQ("100 " + fd + " 127.0.0.9 7009 0", controller.ReadLine(kWaitMs)) << app.Output();
  ASSERT_TRUE(controller.Send("100 " + fd + " 127.0.0.9 7009 30"));
  EXPECT_EQ(0, app.WaitExit()) << app.Output();
  std::string output = app.Output();
  ASSERT_NE(std::string::npos, output.find("cached\n")) << output;
  const std::string temp = cache + "." + std::to_string(app.pid()) + ".tmp";
  size_t renamed = output.find("probe rename " + temp + " " + cache + "\n");
  ASSERT_NE(std::string::npos, renamed) << output;
  size_t synced = output.find("probe fsync " + temp + "\n");
  EXPECT_LT(synced, renamed) << output;
  EXPECT_TRUE(NoSanitizerReport(output)) << output;
}

// What dumps of dead processes left beside the cache file goes when the
// agent starts; a live process's dump in progress and other files stay.
TEST_F(EcosockPhone, StartRemovesOnlyTheTemporaryFilesOfDeadProcesses) {
  InstallApp(kApp);
  const std::string cache = CacheFileOf(kApp);
  const std::string dead = std::to_string(DeadPid());
  const std::string live = std::to_string(getpid());
  const std::string dir = "/data/data/" + std::string(kApp) + "/cache/";
  struct Case {
    std::string path;
    bool stays;
  };
  const std::vector<Case> cases = {
      {cache + "." + dead + ".tmp", false},       {cache + "." + live + ".tmp", true},
      {cache + "." + dead + ".tmp.old", true},    {cache + ".x" + dead + ".tmp", true},
      {cache + "." + dead + ".0.tmp", true},      {dir + "other.txt." + dead + ".tmp", true},
      {cache + ".0.tmp", true},
  };
  for (const Case& c : cases) ASSERT_TRUE(vtx_test::WriteFile(c.path, "partial\n")) << c.path;
  App app;
  ASSERT_TRUE(StartPhoneApp(&app, kApp, {"track"}));
  EXPECT_EQ(0, app.WaitExit()) << app.Output();
  ASSERT_NE(std::string::npos, app.Output().find("agent tracking\n")) << app.Output();
  for (const Case& c : cases) {
    struct stat st;
    EXPECT_EQ(c.stays, stat(c.path.c_str(), &st) == 0) << c.path;
  }
}

// Writing the cache file, synced, takes the flash's time: a tracked write of
// another thread meanwhile does not wait for it, and the file still gets the
// server's timeout learnt from its close.
TEST_F(EcosockPhone, ATrackedWriteDoesNotWaitForTheCacheFilesDisk) {
  InstallApp(kApp);
  const std::string cache = CacheFileOf(kApp);
  App app;
  ASSERT_TRUE(StartPhoneApp(&app, kApp, {"learn-while-writing", cache},
                               ECOSOCK_SYNC_PROBE_SO, {"VTX_SLOW_FSYNC_MS=600"}));
  EXPECT_EQ(0, app.WaitExit()) << app.Output();
  std::string output = app.Output();
  ASSERT_NE(std::string::npos, output.find("cached worst-write-us ")) << output;
  EXPECT_NE(std::string::npos, output.find("probe fsync " + cache + "." +
                                           std::to_string(app.pid()) + ".tmp\n"))
      << output;
  EXPECT_LT(ValueAfter(output, "cached worst-write-us"), 300000) << output;
  EXPECT_TRUE(NoSanitizerReport(output)) << output;
}

// Answers that come together, each kept in the cache file, make a few dumps
// rather than one synced write each, and a tracked write meanwhile does not
// wait for them.
TEST_F(EcosockPhone, AnswersThatComeTogetherShareTheirCacheDumps) {
  constexpr int kAnswers = 40;
  vtx_test::DaemonProcess daemon;
  ASSERT_TRUE(StartController(&daemon)) << daemon.Output();
  ASSERT_TRUE(TeachController("127.0.0.16", 7016, 40));
  InstallApp(kApp);
  App app;
  ASSERT_TRUE(StartPhoneApp(&app, kApp,
                               {"answers-while-writing", std::to_string(kAnswers)},
                               ECOSOCK_SYNC_PROBE_SO, {"VTX_SLOW_FSYNC_MS=100"}));
  EXPECT_EQ(0, app.WaitExit(3 * kWaitMs)) << app.Output();
  std::string output = app.Output();
  ASSERT_NE(std::string::npos, output.find("answered worst-write-us ")) << output;
  int syncs = 0;
  for (size_t at = output.find("probe fsync "); at != std::string::npos;
       at = output.find("probe fsync ", at + 1)) {
    ++syncs;
  }
  EXPECT_GE(syncs, 1) << output;
  EXPECT_LE(syncs, kAnswers / 4) << output;
  EXPECT_LT(ValueAfter(output, "answered worst-write-us"), 300000) << output;
  EXPECT_TRUE(NoSanitizerReport(output)) << output;
  daemon.Kill();
}

}  // namespace
}  // namespace ecosock_e2e
