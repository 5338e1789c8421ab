// The replay and accuracy tools as an engineer runs them: which recordings
// a folder offers, the mean and median over recordings, and a clear failure
// where nothing could be measured.

#include <gtest/gtest.h>
#include <math.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files.h"
#include "recording_set.h"
#include "replay_digest.h"
#include "replay_score.h"
#include "spawn_program.h"

namespace {

const char kRefText[] = "window_start_s,window_end_s,bpm\n20,28,72\n30,38,72\n";

// 40 s at 125 Hz of a 72 BPM pulse (or of nothing), the wrist at rest.
std::string Recording(bool pulse) {
  std::string text = "ppg1,ppg2,acc_x_g,acc_y_g,acc_z_g\n";
  for (int i = 0; i < 125 * 40; ++i) {
    const double p = 2 * M_PI * 1.2 * i / 125.0;
    char row[96];
    snprintf(row, sizeof(row), "%.6f,%.6f,0,0,1\n", pulse ? sin(p) + 0.3 * sin(2 * p + 0.5) : 0.0,
             pulse ? sin(p) : 0.0);
    text += row;
  }
  return text;
}

struct ToolRun {
  int exit_code = -1;
  std::string output;  // stdout and stderr
};

ToolRun RunTool(const std::string& tool, const std::vector<std::string>& args) {
  ToolRun r;
  int fd = -1;
  const pid_t pid = vtx_test::SpawnProgram(tool, args, &fd);
  if (pid < 0) return r;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof(buf))) > 0;) r.output.append(buf, n);
  close(fd);
  int status = 0;
  if (vtx_test::WaitProgram(pid, 120000, &status) == 0 && WIFEXITED(status))
    r.exit_code = WEXITSTATUS(status);
  return r;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(RecordingSet, EveryCsvWithAReference) {
  const std::string dir = "/data/set";
  ASSERT_TRUE(vtx_test::MakeDirs(dir + "/e.csv"));  // a folder, not a recording
  for (const char* name : {"z.csv", "z.ref.csv", "a.csv", "a.ref.csv", "b.csv", "c.ref.csv",
                           "e.ref.csv", "d.ref.csv", "d.ref.ref.csv", "notes.txt"})
    ASSERT_TRUE(vtx_test::WriteFile(dir + "/" + name, "x\n"));
  std::vector<std::string> names;
  std::string why;
  ASSERT_TRUE(list_scored_recordings(dir, &names, &why)) << why;
  EXPECT_EQ(names, (std::vector<std::string>{"a", "z"}));
  EXPECT_FALSE(list_scored_recordings("/data/none", &names, &why));
  EXPECT_EQ(why, "cannot read /data/none: No such file or directory");
}

TEST(ReplayScore, MedianOfTheRecordings) {
  EXPECT_EQ(median_of({}), 0.0);
  EXPECT_EQ(median_of({3.5}), 3.5);
  EXPECT_EQ(median_of({4, 1}), 2.5);
  EXPECT_EQ(median_of({5, 1, 3}), 3.0);
  EXPECT_EQ(median_of({9, 2, 7, 1}), 4.5);
}

TEST(ReplayDigest, EveryBitOfEveryReportCounts) {
  std::vector<replay_report> reports = {{300, 3.0, 1, 72.5f, 0.5f, 0.25f, 7}};
  EXPECT_EQ(report_digest({}), 0x811c9dc5u);
  EXPECT_EQ(report_digest(reports), 0x77f0d334u);
  reports.push_back({400, 4.0, 1, -1.0f, 0.0f, 0.0f, 0});
  EXPECT_EQ(report_digest(reports), 0xc8dd040fu);
  reports[1].sq = -0.0f;  // only the sign bit differs
  EXPECT_NE(report_digest(reports), 0xc8dd040fu);
}

TEST(ReplayTools, AccuracyScoresTheFolderAndSkipsUnreportedRecordings) {
  const std::string dir = "/data/scored";
  ASSERT_TRUE(vtx_test::WriteFile(dir + "/pulse.csv", Recording(true)));
  ASSERT_TRUE(vtx_test::WriteFile(dir + "/pulse.ref.csv", kRefText));
  ASSERT_TRUE(vtx_test::WriteFile(dir + "/flat.csv", Recording(false)));
  ASSERT_TRUE(vtx_test::WriteFile(dir + "/flat.ref.csv", kRefText));
  ASSERT_TRUE(vtx_test::WriteFile(dir + "/unscored.csv", Recording(true)));
  const ToolRun r = RunTool(HRSPO2_ACCURACY_BIN, {dir});
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(Contains(r.output, "flat              2         -         0.0          0.0"))
      << r.output;
  EXPECT_TRUE(Contains(r.output, "pulse             2 ")) << r.output;
  EXPECT_FALSE(Contains(r.output, "unscored")) << r.output;
  EXPECT_TRUE(Contains(r.output, "(MAE: mean of 1 recordings with a report)")) << r.output;
  EXPECT_TRUE(Contains(r.output, "(MAE: median of the same recordings)")) << r.output;
}

TEST(ReplayTools, NothingMeasuredIsAFailure) {
  ASSERT_TRUE(vtx_test::WriteFile("/data/flat/flat.csv", Recording(false)));
  ASSERT_TRUE(vtx_test::WriteFile("/data/flat/flat.ref.csv", kRefText));
  ASSERT_TRUE(vtx_test::MakeDirs("/data/empty"));
  struct Case {
    const char* tool;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {HRSPO2_ACCURACY_BIN, {"/data/flat"},
       "hrspo2-accuracy: no reference window of 2 got a heart-rate report\n"},
      {HRSPO2_REPLAY_BIN, {"--quiet", "/data/flat/flat.csv"},
       "hrspo2-replay: no reference window of 2 got a heart-rate report\n"},
      {HRSPO2_ACCURACY_BIN, {"/data/empty"},
       "hrspo2-accuracy: no recording with a reference (X.csv and X.ref.csv) in /data/empty\n"},
  };
  for (const Case& c : cases) {
    const ToolRun r = RunTool(c.tool, c.args);
    EXPECT_EQ(r.exit_code, 1) << c.message;
    EXPECT_TRUE(Contains(r.output, c.message)) << r.output;
  }
}

TEST(ReplayTools, WithoutTheDriversFilesNothingIsReplayed) {
  // A file where the driver's class folder belongs: the files cannot be made,
  // as outside a phone root.
  ASSERT_TRUE(vtx_test::RemovePath("/sys/class/sensors"));
  ASSERT_TRUE(vtx_test::WriteFile("/sys/class/sensors", ""));
  ASSERT_TRUE(vtx_test::WriteFile("/data/rec/pulse.csv", Recording(true)));
  ASSERT_TRUE(vtx_test::WriteFile("/data/rec/pulse.ref.csv", kRefText));
  const std::string why =
      ": cannot create /sys/class/sensors/hrm_sensor: Not a directory (run inside a phone "
      "root, e.g. scripts/sandbox-run)\n";
  const ToolRun replay = RunTool(HRSPO2_REPLAY_BIN, {"/data/rec/pulse.csv"});
  EXPECT_EQ(replay.exit_code, 1);
  EXPECT_TRUE(Contains(replay.output, "hrspo2-replay" + why)) << replay.output;
  EXPECT_FALSE(Contains(replay.output, "MAE")) << replay.output;
  const ToolRun soak = RunTool(HRSPO2_REPLAY_BIN, {"--synthetic", "1"});
  EXPECT_EQ(soak.exit_code, 1);
  EXPECT_TRUE(Contains(soak.output, "hrspo2-replay" + why)) << soak.output;
  const ToolRun accuracy = RunTool(HRSPO2_ACCURACY_BIN, {"/data/rec"});
  EXPECT_EQ(accuracy.exit_code, 1);
  EXPECT_TRUE(Contains(accuracy.output, "hrspo2-accuracy" + why)) << accuracy.output;
  const ToolRun bench = RunTool(HRSPO2_BENCH_BIN, {"--seconds", "1"});
  EXPECT_EQ(bench.exit_code, 1);
  EXPECT_TRUE(Contains(bench.output, "hrspo2-bench" + why)) << bench.output;
  ASSERT_TRUE(vtx_test::RemovePath("/sys/class/sensors"));
}

}  // namespace
