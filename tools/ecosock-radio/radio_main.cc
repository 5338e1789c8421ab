// ecosock-radio: what batch closing of idle connections saves the radio.
#include <stdio.h>
#include <string.h>

#include "lte_model.h"
#include "radio_run.h"
#include "radio_scenario.h"
#include "tool_options.h"

namespace {

// The usage, with the model's figures, into text.
void formatHelp(char* text, size_t size) {
  snprintf(text, size,
      "usage: ecosock-radio (inside a phone root: scripts/sandbox-run ecosock-radio)\n"
      "\n"
      "Plays %zu selected applications, each with one idle keep-alive connection to a\n"
      "server of its own idle timeout, twice at once on separate loopback networks:\n"
      "with libecosock preloaded and ecosockd running (127.0.1.x), and without (127.0.2.x).\n"
      "The agents know the servers' timeouts from their cache files. Every packet that\n"
      "goes out or comes in (connects, requests, answers, closes of either side) is\n"
      "timed, and the times are replayed through an LTE radio state model.\n"
      "\n"
      "Model (Huang, Qian, Gerber, Mao, Sen, Spatscheck: \"A Close Examination of\n"
      "Performance and Power Characteristics of 4G LTE Networks\", MobiSys 2012, Table 3):\n"
      "  promotion RRC_IDLE -> RRC_CONNECTED  %.1f ms at %.1f mW\n"
      "  tail (inactivity timer)            %.3f s at %.1f mW\n"
      "  RRC_IDLE paging DRX                43.2 ms at 594.3 mW every 1280.2 ms (%.1f mW)\n"
      "A packet while the radio is idle costs a promotion; every packet restarts the tail.\n",
      kAppCount, kHuang2012.promotionSeconds * 1e3, kHuang2012.promotionWatts * 1e3,
      kHuang2012.tailSeconds, kHuang2012.tailWatts * 1e3, kHuang2012.idleWatts * 1e3);
}

void printRun(const char* label, const RunRecord& run) {
  RadioUse use = replayPackets(kHuang2012, run.packets.data(), run.packets.size(), run.start,
                               run.start + kRunSeconds * 1000000LL);
  size_t inWindow = 0;
  for (int64_t t : run.packets) inWindow += t >= run.start && t < run.start + kRunSeconds * 1000000LL;
  printf("%-20s %10d %12.2f %10.2f %8zu\n", label, use.promotions, use.connectedSeconds,
         use.energyJoules, inWindow);
}

void printEnds(const char* label, const RunRecord& run) {
  for (const ConnectionEnd& end : run.ends) {
    if (end.closedAt == 0) {
      printf("  %-8s %-24s %-17s open until the end\n", label, end.app.c_str(),
             end.endpoint.c_str());
    } else {
      printf("  %-8s %-24s %-17s %6.2f s  %s\n", label, end.app.c_str(), end.endpoint.c_str(),
             (end.closedAt - run.start) / 1e6, end.byServer ? "server's idle close" : "batch close");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  char help[2048];
  formatHelp(help, sizeof help);
  tool_options::ToolArgs args = tool_options::StartToolArgs("ecosock-radio", argc, argv);
  tool_options::ToolArg arg;
  if (tool_options::NextToolArg(&args, &arg)) {
    return tool_options::RefuseToolArgs("ecosock-radio", "unexpected argument", arg.value, help);
  }
  const int verdict = tool_options::ToolArgsVerdict(args, help);
  if (verdict >= 0) return verdict;
  RunPrograms programs = {ECOSOCKD_BIN, ECOSOCK_SO, ECOSOCK_SERVER_BIN, ECOSOCK_APP_BIN};
  RunRecord withAgent, without;
  printf("ecosock-radio: %zu applications, %d s, servers closing idle connections after", kAppCount,
         kRunSeconds);
  for (size_t i = 0; i < kServerCount; ++i) printf(" %d s", kServers[i].idleSeconds);
  printf("\n");
  fflush(stdout);
  if (playScenario(programs, &withAgent, &without) != 0) return 1;
  printf("%-20s %10s %12s %10s %8s\n", "", "promotions", "connected s", "energy J", "packets");
  printRun("without batch close", without);
  printRun("with batch close", withAgent);
  printf("connection ends (seconds after the start):\n");
  printEnds("without", without);
  printEnds("with", withAgent);
  return 0;
}
