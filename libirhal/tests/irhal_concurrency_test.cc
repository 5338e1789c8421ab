#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "irhal_loader.h"
#include "log_capture.h"
#include "files.h"

namespace irhal_test {
namespace {

constexpr int kThreads = 4;
constexpr int kTransmitsPerThread = 25;
constexpr int kBaseCarrier = 30000;

// Each thread sends its own long text (near the 4095-character limit), so a
// text cut into pieces by another thread's text cannot go unnoticed.
std::vector<int> PatternOf(int thread) { return std::vector<int>(700 + 37 * thread, 1000 + thread); }

std::string TextOf(int thread) {
  std::string text = std::to_string(kBaseCarrier + thread) + ",";
  const std::vector<int> pattern = PatternOf(thread);
  for (size_t i = 0; i < pattern.size(); ++i) {
    text += std::to_string(pattern[i]);
    if (i + 1 < pattern.size()) text += ",";
  }
  return text;
}

void TransmitFromThread(hw_module_t* module, int thread, int* failures) {
  consumerir_device_t* dev = OpenTransmitter(module);
  if (dev == nullptr) {
    *failures = kTransmitsPerThread;
    return;
  }
  const std::vector<int> pattern = PatternOf(thread);
  for (int i = 0; i < kTransmitsPerThread; ++i) {
    if (dev->transmit(dev, kBaseCarrier + thread, pattern.data(),
                      static_cast<int>(pattern.size())) != 0) {
      ++*failures;
    }
  }
  dev->common.close(&dev->common);
}

std::string ReadExactly(int fd, size_t length) {
  std::string data;
  char buf[8192];
  while (data.size() < length) {
    const ssize_t n = read(fd, buf, sizeof(buf));
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  return data;
}

// The driver file is a FIFO: everything the threads wrote arrives as one
// stream, which must split into whole texts with each thread's count.
TEST(IrHalConcurrency, TransmissionsFromManyThreadsNeverInterleave) {
  vtx_test::LogCapture log;
  std::string why;
  hw_module_t* module = LoadIrModule(&why);
  ASSERT_NE(nullptr, module) << why;
  ASSERT_TRUE(vtx_test::MakeDirs("/sys/class/vtx/vtx_ir"));
  ASSERT_EQ(0, mkfifo(kDriverFile, 0644));
  // Held open for reading and writing, so the module's opens never wait for a reader.
  const int fifo = open(kDriverFile, O_RDWR | O_CLOEXEC);
  ASSERT_GE(fifo, 0);

  std::vector<std::string> texts;
  size_t total = 0;
  for (int t = 0; t < kThreads; ++t) {
    texts.push_back(TextOf(t));
    ASSERT_LT(texts.back().size(), 4096u);
    total += texts.back().size() * kTransmitsPerThread;
  }
  std::string stream;
  std::thread reader([&] { stream = ReadExactly(fifo, total); });
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) senders.emplace_back(TransmitFromThread, module, t, &failures[t]);
  for (std::thread& s : senders) s.join();
  reader.join();
  close(fifo);

  EXPECT_EQ(std::vector<int>(kThreads, 0), failures);
  ASSERT_EQ(total, stream.size());
  std::vector<int> seen(kThreads, 0);
  for (size_t pos = 0; pos < stream.size();) {
    const int thread = std::stoi(stream.substr(pos, 5)) - kBaseCarrier;
    ASSERT_TRUE(thread >= 0 && thread < kThreads) << "at " << pos;
    ASSERT_EQ(texts[thread], stream.substr(pos, texts[thread].size())) << "at " << pos;
    pos += texts[thread].size();
    ++seen[thread];
  }
  EXPECT_EQ(std::vector<int>(kThreads, kTransmitsPerThread), seen);
}

}  // namespace
}  // namespace irhal_test
