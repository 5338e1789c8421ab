// Input reports streamed at a device's rate, each stream on a thread of its
// own that queues the next report at its time, whether or not it is read.

#include <chrono>

#include "fuse_devices.h"
#include "fuse_devices_internal.h"

namespace vtx_test {
namespace {

using Server = FuseDevices::Server;

// Plays a list of reports into a hidraw node at a fixed period until the count is reached or a
// stop is asked for; a count of 0 means no limit. StartStream registers a ReportStream for the
// node and starts RunStream, which sends through SendReport and DeliverRecords. EndStream sets
// stop and joins the thread. Dropped reports count towards the limit too: with a count of 10, 7
// queued and 3 dropped end the stream.
bool StreamDone(const ReportStream& stream) {
  return stream.stop || (stream.count != 0 && stream.streamed + stream.dropped >= stream.count);
}

// A device with a full buffer loses the report, as the kernel's does.
void SendReport(Server* s, DeviceNode* node, ReportStream* stream, const Bytes& report) {
  if (node->records.size() >= FuseDevices::kHidrawBufferedReports) {
    stream->dropped++;
    NoteChange(s);
    return;
  }
  node->records.push_back(report);
  stream->streamed++;
  DeliverRecords(s, node);
}

template <typename T, typename Get>
T ObserveStream(Server* s, const std::string& path, T fallback, Get get) {
  std::lock_guard<std::mutex> lock(s->mu);
  DeviceNode* node = FindNode(s, path);
  // A null node is no key in the map, so an unknown path gives the fallback as well.
  auto it = s->streams.find(node);
  return it == s->streams.end() ? fallback : get(*it->second);
}

}  // namespace

// Holds mu except while waiting. The list repeats: 3 reports with a count of 5 go out as 0, 1, 2,
// 0, 1.
void RunStream(Server* s, DeviceNode* node, ReportStream* stream) {
  std::unique_lock<std::mutex> lock(s->mu);
  auto due = std::chrono::steady_clock::now();
  for (size_t next = 0; !StreamDone(*stream); next = (next + 1) % stream->reports.size()) {
    SendReport(s, node, stream, stream->reports[next]);
    // Advanced from the previous due time, not from now, so sending time does not add up: a period
    // of 1000 gives 0, 1000, 2000 microseconds.
    due += std::chrono::microseconds(stream->period_us);
    // NoteChange wakes this wait often; the predicate lets just stop end it early.
    s->changed.wait_until(lock, due, [stream] { return stream->stop; });
  }
  stream->ended = true;
  NoteChange(s);
}

void EndStream(Server* s, DeviceNode* node) {
  ReportStream* stream = nullptr;
  {
    std::lock_guard<std::mutex> lock(s->mu);
    auto it = s->streams.find(node);
    if (it == s->streams.end()) return;
    stream = it->second.get();
    stream->stop = true;
    NoteChange(s);
  }
  // Joined without mu, which RunStream needs to get out of its wait and finish.
  if (stream->thread.joinable()) stream->thread.join();
}

bool FuseDevices::StartStream(const std::string& path, const std::vector<std::vector<uint8_t>>& reports,
                              int period_us, uint64_t count) {
  Server* s = server_.get();
  if (reports.empty() || period_us <= 0) return false;
  DeviceNode* node = nullptr;
  {
    std::lock_guard<std::mutex> lock(s->mu);
    node = FindNode(s, path);
    if (node == nullptr || node->kind != DeviceKind::kHidraw || node->removed || !s->running) {
      return false;
    }
  }
  // The old thread must be joined before its entry is replaced below: destroying a joinable
  // std::thread ends the program.
  EndStream(s, node);
  std::unique_ptr<ReportStream> stream(new ReportStream);
  stream->reports = reports;
  stream->period_us = period_us;
  stream->count = count;
  ReportStream* started = stream.get();
  // Held while the thread starts, so RunStream cannot proceed before the entry and its thread
  // member are set.
  std::lock_guard<std::mutex> lock(s->mu);
  s->streams[node] = std::move(stream);
  started->thread = std::thread(RunStream, s, node, started);
  return true;
}

void FuseDevices::StopStream(const std::string& path) {
  Server* s = server_.get();
  DeviceNode* node = nullptr;
  {
    std::lock_guard<std::mutex> lock(s->mu);
    node = FindNode(s, path);
  }
  if (node != nullptr) EndStream(s, node);
}

uint64_t FuseDevices::StreamedCount(const std::string& path) const {
  return ObserveStream(server_.get(), path, uint64_t{0},
                       [](const ReportStream& st) { return st.streamed; });
}

uint64_t FuseDevices::DroppedCount(const std::string& path) const {
  return ObserveStream(server_.get(), path, uint64_t{0},
                       [](const ReportStream& st) { return st.dropped; });
}

// A node without a stream counts as ended, so the wait succeeds at once.
bool FuseDevices::WaitForStreamEnd(const std::string& path, int timeout_ms) const {
  return WaitUntil([&] {
    return ObserveStream(server_.get(), path, true, [](const ReportStream& st) { return st.ended; });
  }, timeout_ms);
}

}  // namespace vtx_test
