// Who may talk to the daemon: the agents of the selected applications, as
// the platform's package list gives their uids (in every user profile), and
// root and system. Peers run as their own uids; the daemon as root here.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ecosockd_fixture.h"
#include "files.h"

namespace ecosock_test {
namespace {

using EcosockdAdmission = EcosockdTest;
using Agents = std::vector<std::unique_ptr<Agent>>;

// As the package manager writes it: name, uid, debuggable, data directory,
// SELinux info, groups.
const char kPackageList[] =
    "com.facebook.katana 10061 0 /data/user/0/com.facebook.katana default:targetSdkVersion=28 3003\n"
    "com.example.game 10062 0 /data/user/0/com.example.game default:targetSdkVersion=30 none\n"
    "flipboard.app 10063 0 /data/user/0/flipboard.app default:targetSdkVersion=29 3003\n"
    "com.facebook.katanax 10064 0 /data/user/0/com.facebook.katanax default none\n"
    "com.twitter.android 10065x 0 /data/user/0/com.twitter.android default 3003\n"
    "com.android.email 2000 0 /data/user/0/com.android.email default 3003\n"
    "com.accuweather.android 100066 0 /data/user/0/com.accuweather.android default 3003\n"
    "wongi.weather 10067";  // the last line without its newline

// The peer's answer: the probe's, or "" once the daemon closed it unread.
std::string ProbeAs(uid_t uid) {
  Agent agent;
  if (!agent.ConnectAs(uid)) return "connect failed";
  return agent.Probe();
}

std::string Refusal(uid_t uid, pid_t pid, const std::string& why) {
  return "[admitPeer] Refused peer uid[" + std::to_string(uid) + "] pid[" + std::to_string(pid) +
         "]: " + why;
}

// The last log line once it begins with prefix; "" when none does in time.
std::string WaitForLastLine(Daemon* daemon, const std::string& prefix) {
  for (int waited = 0; waited < kReplyTimeoutMs; waited += 10) {
    std::vector<std::string> texts = daemon->LogTexts();
    if (!texts.empty() && texts.back().compare(0, prefix.size(), prefix) == 0) return texts.back();
    usleep(10 * 1000);
  }
  return "";
}

TEST_F(EcosockdAdmission, OnlySelectedApplicationsRootAndSystemAreServed) {
  ASSERT_TRUE(WritePackageList(kPackageList));
  struct Case {
    uid_t uid;
    bool served;
  };
  const Case cases[] = {
      {0, true},           // root
      {1000, true},        // system
      {10061, true},       // com.facebook.katana
      {110061, true},      // the same application in user profile 1
      {1010061, true},     // and in profile 10
      {10063, true},       // flipboard.app, of the "flipboard." family
      {10067, true},       // a last line without its newline
      {10062, false},      // an application that is not selected
      {10064, false},      // a name that only begins with a selected one
      {10065, false},      // a selected name with a malformed uid
      {10066, false},      // one whose uid is not an application id
      {100066, false},
      {2000, false},       // shell, although a line names it
      {1001, false},       // another system uid
      {10099, false},      // not in the list
      {110062, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.served ? kProbeAnswer : "", ProbeAs(c.uid)) << "uid " << c.uid;
  }
}

TEST_F(EcosockdAdmission, RefusalsAreLoggedALineASecondWithTheCountLeftOut) {
  ASSERT_TRUE(WritePackageList(kPackageList));
  size_t logged = daemon_.LogTexts().size();
  Agent first;
  ASSERT_TRUE(first.ConnectAs(10062));
  EXPECT_EQ("", first.Probe());
  ASSERT_TRUE(daemon_.WaitForLog(Refusal(10062, first.peerPid(), "not a selected application")));
  const int refused = 40;
  auto started = std::chrono::steady_clock::now();
  for (int i = 1; i < refused; ++i) ASSERT_EQ("", ProbeAs(10062)) << i;
  // The seconds the refusals may have touched.
  int spanned = static_cast<int>(std::chrono::duration<double>(
                                     std::chrono::steady_clock::now() - started).count()) + 2;
  // One more in a later second carries the count of those left out.
  usleep(1100 * 1000);
  Agent last;
  ASSERT_TRUE(last.ConnectAs(10062));
  EXPECT_EQ("", last.Probe());
  const std::string lastLine = Refusal(10062, last.peerPid(), "not a selected application");
  ASSERT_NE("", WaitForLastLine(&daemon_, lastLine));
  std::vector<std::string> texts = daemon_.LogTexts();
  int lines = 0, accounted = 0;
  for (size_t i = logged; i < texts.size(); ++i) {
    ASSERT_EQ(0u, texts[i].find("[admitPeer] Refused peer uid[10062] pid[")) << texts[i];
    unsigned leftOut = 0;
    size_t at = texts[i].find(" (");
    if (at != std::string::npos) {
      ASSERT_EQ(1, sscanf(texts[i].c_str() + at, " (%u more not logged)", &leftOut)) << texts[i];
    }
    lines += 1;
    accounted += 1 + static_cast<int>(leftOut);
  }
  EXPECT_LE(lines, spanned + 1);  // and the last one
  EXPECT_EQ(refused + 1, accounted);
  EXPECT_EQ(0u, texts.back().find(lastLine + " (")) << texts.back();
}

TEST_F(EcosockdAdmission, PackageListIsReadAgainWhenItChanges) {
  ASSERT_TRUE(WritePackageList(kPackageList));
  ASSERT_EQ("", ProbeAs(10070));
  // Installed: a new list renamed into place.
  ASSERT_TRUE(WritePackageList(std::string(kPackageList) +
                               "\ncom.nhn.android.mail 10070 0 /data/user/0/com.nhn.android.mail "
                               "default 3003\n"));
  EXPECT_EQ(kProbeAnswer, ProbeAs(10070));
  EXPECT_EQ(kProbeAnswer, ProbeAs(10061));
  // Uninstalled: the same file rewritten in place.
  ASSERT_TRUE(vtx_test::WriteFile("/data/system/packages.list",
                                  "com.nhn.android.mail 10071 0 /data/user/0/x default 3003\n"));
  EXPECT_EQ("", ProbeAs(10070));
  EXPECT_EQ("", ProbeAs(10061));
  EXPECT_EQ(kProbeAnswer, ProbeAs(10071));
}

TEST_F(EcosockdAdmission, UnreadableListAdmitsOnlyRootAndSystem) {
  struct Case {
    const char* what;
    int error;
  };
  // The daemon started without a list.
  const Case cases[] = {{"missing", 2}, {"a directory", 21}, {"missing again", 2}};
  for (const Case& c : cases) {
    ASSERT_TRUE(vtx_test::RemovePath("/data/system/packages.list"));
    if (c.error == 21) {
      ASSERT_TRUE(vtx_test::MakeDirs("/data/system/packages.list"));
    }
    EXPECT_EQ("", ProbeAs(10061)) << c.what;
    EXPECT_EQ(kProbeAnswer, ProbeAs(0)) << c.what;
    EXPECT_EQ(kProbeAnswer, ProbeAs(1000)) << c.what;
    EXPECT_TRUE(daemon_.WaitForLog("[readPackageList] Cannot read /data/system/packages.list, "
                                   "errno[" + std::to_string(c.error) +
                                   "]: only root and system are admitted"))
        << c.what;
    // Once readable, the list counts again (and a later failure is logged anew).
    ASSERT_TRUE(vtx_test::RemovePath("/data/system/packages.list"));
    ASSERT_TRUE(WritePackageList(kPackageList));
    EXPECT_EQ(kProbeAnswer, ProbeAs(10061)) << c.what;
  }
}

// One application may hold 16 connections; others are served meanwhile, and
// root and system are not limited.
TEST_F(EcosockdAdmission, SixteenConnectionsPerApplicationUid) {
  ASSERT_TRUE(WritePackageList(kPackageList));
  int baseline = daemon_.OpenDescriptors();
  Agents held;
  for (int i = 0; i < 16; ++i) {
    held.emplace_back(new Agent);
    ASSERT_TRUE(held.back()->ConnectAs(10061));
    ASSERT_EQ(kProbeAnswer, held.back()->Probe()) << i;
  }
  for (int i = 0; i < 30; ++i) ASSERT_EQ("", ProbeAs(10061)) << i;
  // In a second of its own, so that its line is not left out.
  usleep(1100 * 1000);
  Agent over;
  ASSERT_TRUE(over.ConnectAs(10061));
  EXPECT_EQ("", over.Probe());
  const std::string refusal = Refusal(10061, over.peerPid(), "16 connections of its uid open");
  EXPECT_EQ(0u, WaitForLastLine(&daemon_, refusal).find(refusal + " ("));
  // Another profile's uid of the same application, and another application.
  EXPECT_EQ(kProbeAnswer, ProbeAs(110061));
  EXPECT_EQ(kProbeAnswer, ProbeAs(10063));
  Agents tools;
  for (uid_t uid : {0u, 1000u}) {
    for (int i = 0; i < 20; ++i) {
      tools.emplace_back(new Agent);
      ASSERT_TRUE(tools.back()->ConnectAs(uid));
      ASSERT_EQ(kProbeAnswer, tools.back()->Probe()) << uid << " " << i;
    }
  }
  // Every held connection is still served; once one leaves, a new one fits.
  for (auto& agent : held) EXPECT_EQ(kProbeAnswer, agent->Probe());
  tools.clear();
  held.front()->Close();
  ASSERT_TRUE(WaitForDescriptors(baseline + 15));
  EXPECT_EQ(kProbeAnswer, ProbeAs(10061));
}

}  // namespace
}  // namespace ecosock_test
