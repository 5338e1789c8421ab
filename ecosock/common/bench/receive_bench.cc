// Cost of handling one controller read: framing plus parsing of its lines.
#include <benchmark/benchmark.h>

#include <string>

#include "ecosock/protocol.h"

namespace {

void parseEach(const char* line, void* context) {
  ecosock::Message msg;
  ecosock::parseLine(line, &msg);
  *static_cast<int*>(context) += msg.items;
}

void BM_FrameAndParseAgentRead(benchmark::State& state) {
  std::string read;
  while (read.size() + 24 < ecosock::kAgentReadSize) read += "100 17 10.1.2.3 443 30\r\n";
  ecosock::LineFramer framer;
  ecosock::initLineFramer(&framer, ecosock::kAgentReadSize);
  int items = 0;
  for (auto _ : state) {
    ecosock::feedLines(&framer, read.data(), static_cast<ssize_t>(read.size()), parseEach, &items);
  }
  benchmark::DoNotOptimize(items);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * read.size()));
}
BENCHMARK(BM_FrameAndParseAgentRead);

void BM_FormatQueryTimeout(benchmark::State& state) {
  char text[ecosock::kMessageSize];
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ecosock::formatEndpointMessage(text, sizeof text, 100, 17, "10.1.2.3", 443, 0));
  }
}
BENCHMARK(BM_FormatQueryTimeout);

}  // namespace

BENCHMARK_MAIN();
