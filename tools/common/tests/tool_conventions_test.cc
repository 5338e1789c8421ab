// Every tool keeps the command-line conventions its users expect: --help (and
// -h) prints the usage on stdout and exits 0; an unknown option, or an option
// missing its value, prints why and the same usage on stderr and exits 2,
// doing nothing else.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "spawn_program.h"

namespace {

enum class Style {
  kToolOptions,  // "TOOL: unknown option: ARG\n" and the usage
  kArgparse,     // Python's argparse: the usage lines, then "TOOL: error: ..."
};

struct Tool {
  const char* name;
  std::vector<std::string> command;  // the program and any arguments before the tested ones
  const char* valued_option;         // one option that takes a value, or nullptr
  Style style;
};

std::vector<std::string> Python(const char* script) {
  return {"/usr/bin/python3", std::string(CAMERA_MODEL_DIR) + "/" + script};
}

const std::vector<Tool>& Tools() {
  static const std::vector<Tool> tools = {
      {"wakescope-ctl", {WAKESCOPE_CTL_BIN}, nullptr, Style::kToolOptions},
      {"wakescope-plot", {WAKESCOPE_PLOT_BIN}, "--svg", Style::kToolOptions},
      {"hrspo2-replay", {HRSPO2_REPLAY_BIN}, "--ref", Style::kToolOptions},
      {"hrspo2-accuracy", {HRSPO2_ACCURACY_BIN}, "--part", Style::kToolOptions},
      {"hrspo2-bench", {HRSPO2_BENCH_BIN}, "--seconds", Style::kToolOptions},
      {"ecosock-load", {ECOSOCK_LOAD_BIN}, "--depth", Style::kToolOptions},
      {"ecosock-talk", {ECOSOCK_TALK_BIN}, nullptr, Style::kToolOptions},
      {"ecosock-radio", {ECOSOCK_RADIO_BIN}, nullptr, Style::kToolOptions},
      {"ecosock-app", {ECOSOCK_APP_BIN}, nullptr, Style::kToolOptions},
      {"ecosock-server", {ECOSOCK_SERVER_BIN}, nullptr, Style::kToolOptions},
      {"irhal-demo", {IRHAL_DEMO_BIN}, nullptr, Style::kToolOptions},
      {"sensortune-demo", {SENSORTUNE_DEMO_BIN}, nullptr, Style::kToolOptions},
      {"awb-sim", {AWB_SIM_BIN}, "--frames", Style::kToolOptions},
      {"visorlab-device", {VISORLAB_DEVICE_BIN}, nullptr, Style::kToolOptions},
      {"vtx-sandbox-run", {VTX_SANDBOX_RUN_BIN}, nullptr, Style::kToolOptions},
#ifdef VISORLAB_CLI_SCRIPT
      {"visorlab-cli", {VISORLAB_CLI_SCRIPT}, "--linger", Style::kToolOptions},
#endif
      {"gen_awb_open_values.py", Python("gen_awb_open_values.py"), "--build", Style::kArgparse},
      {"gen_scene_data.py", Python("gen_scene_data.py"), "--build", Style::kArgparse},
      {"gen_accm_seed.py", Python("gen_accm_seed.py"), nullptr, Style::kArgparse},
      {"check_model.py", Python("check_model.py"), nullptr, Style::kArgparse},
  };
  return tools;
}

struct ToolRun {
  int exit_code = -1;  // -1: killed, or did not end within the guard time
  std::string out;
  std::string err;
};

// Reads both streams as they come, so that neither pipe fills, for at most
// the guard time: a tool that starts real work instead fails here.
ToolRun RunTool(const Tool& tool, const std::vector<std::string>& args) {
  constexpr int kGuardMs = 30000;
  ToolRun run;
  std::vector<std::string> rest(tool.command.begin() + 1, tool.command.end());
  rest.insert(rest.end(), args.begin(), args.end());
  int out_fd = -1, err_fd = -1;
  const pid_t pid = vtx_test::SpawnProgramSplit(tool.command[0], rest, &out_fd, &err_fd);
  if (pid < 0) return run;
  struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* texts[2] = {&run.out, &run.err};
  int open_streams = 2;
  for (int waited = 0; open_streams > 0 && waited < kGuardMs; waited += 100) {
    if (poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof(buf));
      if (n > 0) {
        texts[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_streams;
      }
    }
  }
  for (const pollfd& p : fds) {
    if (p.fd >= 0) close(p.fd);
  }
  int status = 0;
  if (vtx_test::WaitProgram(pid, open_streams > 0 ? 0 : kGuardMs, &status) != 0) {
    vtx_test::KillProgram(pid, SIGKILL);
    vtx_test::WaitProgram(pid, kGuardMs, &status);
    return run;
  }
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  return run;
}

// What a refused line prints on stderr, given the usage --help printed.
std::string Refusal(const Tool& tool, const std::string& help, const std::string& why,
                    const std::string& arg) {
  if (tool.style == Style::kToolOptions) return tool.name + (": " + why + ": " + arg + "\n") + help;
  // argparse repeats the usage lines (the help up to its first blank line).
  const std::string usage = help.substr(0, help.find("\n\n") + 1);
  if (why == "unknown option")
    return usage + tool.name + ": error: unrecognized arguments: " + arg + "\n";
  return usage + tool.name + ": error: argument " + arg + ": expected one argument\n";
}

class ToolConventions : public testing::TestWithParam<size_t> {
 protected:
  const Tool& tool() const { return Tools()[GetParam()]; }

  std::string Help() {
    const ToolRun run = RunTool(tool(), {"--help"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind(std::string("usage: ") + tool().name, 0), 0u) << run.out;
    return run.out;
  }
};

TEST_P(ToolConventions, HelpPrintsTheUsageAndSucceeds) {
  const std::string help = Help();
  const ToolRun short_form = RunTool(tool(), {"-h"});
  EXPECT_EQ(short_form.exit_code, 0);
  EXPECT_EQ(short_form.out, help);
  EXPECT_EQ(short_form.err, "");
}

TEST_P(ToolConventions, UnknownOptionIsRefusedWithTheUsage) {
  const std::string help = Help();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bogus"}, std::vector<std::string>{"-q"}}) {
    const ToolRun run = RunTool(tool(), args);
    EXPECT_EQ(run.exit_code, 2) << args[0];
    EXPECT_EQ(run.out, "") << args[0];
    EXPECT_EQ(run.err, Refusal(tool(), help, "unknown option", args[0]));
  }
}

class ValuedOption : public ToolConventions {};

TEST_P(ValuedOption, MissingValueIsRefusedWithTheUsage) {
  const std::string help = Help();
  const ToolRun run = RunTool(tool(), {tool().valued_option});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, Refusal(tool(), help, "missing value", tool().valued_option));
}

std::string ToolName(const testing::TestParamInfo<size_t>& info) {
  std::string name = Tools()[info.param].name;
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

std::vector<size_t> ToolsWithValuedOptions() {
  std::vector<size_t> indexes;
  for (size_t i = 0; i < Tools().size(); ++i) {
    if (Tools()[i].valued_option != nullptr) indexes.push_back(i);
  }
  return indexes;
}

INSTANTIATE_TEST_SUITE_P(EveryTool, ToolConventions, testing::Range<size_t>(0, Tools().size()),
                         ToolName);
INSTANTIATE_TEST_SUITE_P(EveryTool, ValuedOption, testing::ValuesIn(ToolsWithValuedOptions()),
                         ToolName);

}  // namespace
