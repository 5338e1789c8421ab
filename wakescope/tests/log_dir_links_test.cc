// Links planted in /data/log by a process that may write there (shell, in
// group log) before the daemon, which runs as root, makes its files.

#include <dirent.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "daemon_harness.h"
#include "files.h"
#include "spawn_program.h"

namespace {

using vtx_test::PathExists;
using vtx_test::ReadFileOr;
using wakescope_test::DaemonTest;
using wakescope_test::kEnableFile;
using wakescope_test::kLog;
using wakescope_test::PhoneSetup;
using Texts = std::vector<std::string>;

const vtx_test::Identity kShellInGroupLog = {2000, 2000, {1007}};
const char kTempDate[] = "/data/log/wakescopeTEMPDATE";
const char kSystemDir[] = "/data/system";

struct LinkCase {
  const char* name;
  bool root_only_targets;  // else the links dangle
  // Generations 1 to 3 are directories the attacker filled, so the rotation
  // cannot move generation 0 away: the link there is what a link planted
  // right after the rotation would be.
  bool generation_zero_stays;
  // Second names of the targets (made by root: the kernel lets nobody else
  // link a file of root's) instead of symbolic links.
  bool hard = false;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

struct FileState {
  bool exists;
  std::string data;
  mode_t mode;
  uid_t uid;
  gid_t gid;
  bool operator==(const FileState& o) const {
    return exists == o.exists && data == o.data && mode == o.mode && uid == o.uid && gid == o.gid;
  }
};

std::ostream& operator<<(std::ostream& os, const FileState& f) {
  if (!f.exists) return os << "(absent)";
  return os << std::oct << f.mode << std::dec << " " << f.uid << ":" << f.gid << " \"" << f.data << "\"";
}

FileState StateOf(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return {false, "", 0, 0, 0};
  std::string data = S_ISREG(st.st_mode) ? ReadFileOr(path) : "(not a file)";
  return {true, data, st.st_mode & 07777, st.st_uid, st.st_gid};
}

std::string LinkTarget(const std::string& path) {
  char buf[PATH_MAX];
  const ssize_t n = readlink(path.c_str(), buf, sizeof(buf) - 1);
  return n < 0 ? "" : std::string(buf, static_cast<size_t>(n));
}

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (struct dirent* e = readdir(d)) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool RunAsAttacker(const std::vector<std::string>& command) {
  int status = -1;
  const pid_t pid = vtx_test::SpawnProgramAs(kShellInGroupLog, command[0],
                                             std::vector<std::string>(command.begin() + 1, command.end()));
  return pid > 0 && vtx_test::WaitProgram(pid, 30000, &status) == 0 && status == 0;
}

class LogDirLinkTest : public DaemonTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LogDirLinkTest, LinksAreRemovedNeverFollowed) {
  const LinkCase& c = GetParam();
  PhoneSetup setup;
  wakescope_test::PreparePhone(setup);
  ASSERT_TRUE(vtx_test::MakeDirs(kSystemDir, 0775));
  ASSERT_EQ(chown(kSystemDir, 1000, 1000), 0);
  // Each of the daemon's paths links to a file of its own in /data/system.
  std::map<std::string, std::string> links = {{kEnableFile, "enable"}, {kTempDate, "tempdate"}, {kLog + "0", "log0"}};
  if (c.generation_zero_stays) {
    for (const char* g : {"1", "2", "3"}) ASSERT_TRUE(RunAsAttacker({"/bin/mkdir", "-p", kLog + g + "/keep"}));
  } else {
    for (const char* g : {"1", "2", "3"}) links[kLog + g] = std::string("log") + g;
  }
  std::map<std::string, FileState> targets;
  for (const auto& planted : links) {
    const std::string target = std::string(kSystemDir) + "/" + planted.second;
    if (c.root_only_targets) {
      ASSERT_TRUE(vtx_test::WriteFile(target, "root only " + planted.second + "\n", 0600));
    }
    targets[target] = StateOf(target);
    if (c.hard) {
      ASSERT_EQ(link(target.c_str(), planted.first.c_str()), 0) << planted.first;
    } else {
      ASSERT_TRUE(RunAsAttacker({"/bin/ln", "-s", target, planted.first}));
    }
  }
  const std::vector<std::string> system_before = Listing(kSystemDir);

  StartPrepared();
  Send(1, "probe");
  ASSERT_TRUE(daemon_.WaitForText("wr log   1000.000, 1, probe\n")) << daemon_.Output();
  ASSERT_TRUE(wakescope_test::WaitForFileEnding(kLog + "0", "  1000.000, 1, probe\n"));

  for (const auto& target : targets) EXPECT_EQ(StateOf(target.first), target.second) << target.first;
  EXPECT_EQ(Listing(kSystemDir), system_before);
  EXPECT_EQ(daemon_.Output().find("root only"), std::string::npos);

  const FileState enable = StateOf(kEnableFile);
  EXPECT_EQ(enable, (FileState{true, "\n", 0664, 1000, 2000}));
  EXPECT_FALSE(PathExists(kTempDate));
  const FileState log0 = StateOf(kLog + "0");
  EXPECT_EQ(log0.mode, 0644u);
  EXPECT_EQ(log0.uid, 1000u);
  EXPECT_EQ(log0.gid, 1000u);
  const size_t eol = log0.data.find('\n');
  ASSERT_NE(eol, std::string::npos) << log0;
  EXPECT_EQ(log0.data.substr(eol + 1), "  1000.000, 1, probe\n");

  const Texts texts = daemon_.Texts();
  Texts removed = {"link removed " + std::string(kEnableFile) + " ret=0",
                   "link removed " + std::string(kTempDate) + " ret=0"};
  if (c.generation_zero_stays) removed.push_back("link removed " + kLog + "0 ret=0");
  for (const std::string& line : removed) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line << "\n" << daemon_.Output();
  }
  // The rotation moves links as links; the oldest is dropped.
  const std::string ret = c.generation_zero_stays ? " ret=-1" : " ret=0";
  for (const std::string& line :
       {"delete oldest log " + kLog + "3" + ret, "rename log " + kLog + "2 -> " + kLog + "3" + ret,
        "rename log " + kLog + "1 -> " + kLog + "2" + ret, "rename log " + kLog + "0 -> " + kLog + "1" + ret}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line;
  }
  if (!c.generation_zero_stays) {
    for (int g = 1; g <= 3; ++g) {
      EXPECT_EQ(LinkTarget(kLog + std::to_string(g)), std::string(kSystemDir) + "/log" + std::to_string(g - 1));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Links, LogDirLinkTest,
    ::testing::Values(LinkCase{"ToRootOnlyFiles", true, false}, LinkCase{"Dangling", false, false},
                      LinkCase{"GenerationZeroToARootOnlyFile", true, true},
                      LinkCase{"GenerationZeroDangling", false, true},
                      LinkCase{"SecondNamesOfRootOnlyFiles", true, true, true}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

}  // namespace
