/*
 * Checks the infrared plug-in from outside, judging it by return values, the text left in the
 * driver file and the exact log lines. The fixture loads the module before each test and captures
 * the log. OpenWithDriver then creates the driver file, opens a device and clears the log, so
 * later comparisons see just what the calls under test wrote. Tests that need the file missing or
 * unwritable change it after that, because opening a device already fails without it.
 */
#include <android/log.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "irhal_loader.h"
#include "log_capture.h"
#include "files.h"

namespace irhal_test {
namespace {

using vtx_test::LogLine;

constexpr const char* kTag = "ConsumerIrHal";

LogLine Debug(const std::string& text) { return {ANDROID_LOG_DEBUG, kTag, text}; }
LogLine Error(const std::string& text) { return {ANDROID_LOG_ERROR, kTag, text}; }

const LogLine kTransmitting = Debug("Consumer IR HAL is going to transmit - Type : 0");

// err is the negative value that transmit returns, so a text that is too long is logged as "(err =
// -7)".
LogLine TransmitFailed(int err) {
  return Error("Consumer IR Transmit Failed. - CIR (err = " + std::to_string(err) + ")");
}

class IrHal : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    module_ = LoadIrModule(&why);
    // A fatal failure in SetUp makes the framework skip the test body, which is why the tests use
    // module_ without checking it.
    ASSERT_NE(nullptr, module_) << why;
  }

  int Open(const char* name, hw_device_t** device) {
    return module_->methods->open(module_, name, device);
  }

  // A device opened with the driver file present, and the log cleared after it.
  consumerir_device_t* OpenWithDriver() {
    // The file has to exist before the open, which otherwise ends in -ENOENT. A failure of either
    // step comes back as null, and the calling test asserts on that.
    if (!vtx_test::WriteFile(kDriverFile, "")) return nullptr;
    consumerir_device_t* dev = OpenTransmitter(module_);
    log_.Clear();
    return dev;
  }

  int Transmit(consumerir_device_t* dev, int carrier, const std::vector<int>& pattern) {
    // data() of an empty vector may be null. The module accepts this because it rejects a null
    // pattern only when the length is above zero.
    return dev->transmit(dev, carrier, pattern.data(), static_cast<int>(pattern.size()));
  }

  hw_module_t* module_ = nullptr;
  vtx_test::LogCapture log_;
};

TEST_F(IrHal, ModuleRecordDescribesTheConsumerIrModule) {
  EXPECT_EQ(HARDWARE_MODULE_TAG, module_->tag);
  EXPECT_EQ(0x0100, module_->module_api_version);
  EXPECT_EQ(0x0100, module_->hal_api_version);
  EXPECT_STREQ("consumerir", module_->id);
  EXPECT_STREQ("Trivolt IR HAL", module_->name);
  EXPECT_STREQ("Trivolt Electronics.", module_->author);
  ASSERT_NE(nullptr, module_->methods);
  EXPECT_NE(nullptr, module_->methods->open);
  EXPECT_EQ(nullptr, module_->dso);
}

TEST_F(IrHal, ExportsTheDriverPath) {
  // The exported symbol is itself a pointer variable, so its address is a pointer to the path
  // pointer and needs one more dereference.
  auto* path = static_cast<const char* const*>(FindIrSymbol("FPGA_IR_PATH"));
  ASSERT_NE(nullptr, path);
  EXPECT_STREQ("/sys/class/vtx/vtx_ir/ir_send", *path);
}

TEST_F(IrHal, OpenRejectsOtherNamesSilently) {
  ASSERT_TRUE(vtx_test::WriteFile(kDriverFile, ""));
  // Near misses: one letter short, a trailing space, another case. They pass only if the module
  // compares the whole name exactly, and the null entry needs its own check there.
  const char* const names[] = {"receiver", "transmitte", "transmitter ", "Transmitter", "", nullptr};
  for (const char* name : names) {
    // Any recognisable non-null address will do as a marker. It is never dereferenced and only
    // shows that a refused open leaves the out pointer as it was.
    hw_device_t* untouched = reinterpret_cast<hw_device_t*>(&log_);
    hw_device_t* device = untouched;
    EXPECT_EQ(-EINVAL, Open(name, &device)) << (name ? name : "(null)");
    EXPECT_EQ(untouched, device);
  }
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(IrHal, OpenWithoutOutPointerFails) {
  ASSERT_TRUE(vtx_test::WriteFile(kDriverFile, ""));
  // The name is valid and the driver file exists, so the missing out pointer is the one reason
  // left for the failure.
  EXPECT_EQ(-EINVAL, Open("transmitter", nullptr));
  EXPECT_EQ(std::vector<LogLine>{Error("NULL device on open")}, log_.Lines());
}

TEST_F(IrHal, OpenWithoutDriverFileFails) {
  hw_device_t* device = nullptr;
  EXPECT_EQ(-ENOENT, Open("transmitter", &device));
  EXPECT_EQ(nullptr, device);
  EXPECT_EQ(std::vector<LogLine>{Error("Consumer IR HAL is failed to load (F Chip)")},
            log_.Lines());
}

TEST_F(IrHal, OpenWithDriverFileGivesAFilledDevice) {
  ASSERT_TRUE(vtx_test::WriteFile(kDriverFile, ""));
  hw_device_t* device = nullptr;
  ASSERT_EQ(0, Open("transmitter", &device));
  ASSERT_NE(nullptr, device);
  EXPECT_EQ(std::vector<LogLine>{Debug("Consumer IR HAL is going to be loaded [Type : 1] [SOL : 0]")},
            log_.Lines());
  auto* dev = reinterpret_cast<consumerir_device_t*>(device);
  EXPECT_EQ(HARDWARE_DEVICE_TAG, device->tag);
  EXPECT_EQ(0u, device->version);
  EXPECT_EQ(module_, device->module);
  EXPECT_NE(nullptr, dev->transmit);
  EXPECT_NE(nullptr, dev->get_carrier_freqs);
  ASSERT_NE(nullptr, dev->get_num_carrier_freqs);
  EXPECT_EQ(1, dev->get_num_carrier_freqs(dev));
  for (void* reserved : dev->reserved) EXPECT_EQ(nullptr, reserved);
  // Opening must write nothing to the driver. The fallback text keeps a vanished file from passing
  // as an empty one.
  EXPECT_EQ("", vtx_test::ReadFileOr(kDriverFile, "missing"));

  // Opened while the first device is still open: each open must give its own object, and closing
  // the second must leave the first one closable.
  hw_device_t* second = nullptr;
  ASSERT_EQ(0, Open("transmitter", &second));
  EXPECT_NE(device, second);
  EXPECT_EQ(0, second->close(second));
  ASSERT_NE(nullptr, device->close);
  EXPECT_EQ(0, device->close(device));
}

TEST_F(IrHal, CarrierFrequenciesWithoutRoomCopyNothing) {
  consumerir_device_t* dev = OpenWithDriver();
  ASSERT_NE(nullptr, dev);
  // -1 marks a slot as untouched, since no real range starts or ends there.
  consumerir_freq_range_t ranges[1] = {{-1, -1}};
  EXPECT_EQ(0, dev->get_carrier_freqs(dev, 0, ranges));
  EXPECT_EQ(-1, ranges[0].min);
  EXPECT_EQ(-1, ranges[0].max);
  dev->common.close(&dev->common);
}

TEST_F(IrHal, CarrierFrequenciesFillOneRange) {
  consumerir_device_t* dev = OpenWithDriver();
  ASSERT_NE(nullptr, dev);
  consumerir_freq_range_t ranges[5];
  // Five slots are offered but the module has one range, so slots 1 to 4 must keep their -1 marks.
  for (auto& r : ranges) r = {-1, -1};
  EXPECT_EQ(1, dev->get_carrier_freqs(dev, 5, ranges));
  EXPECT_EQ(10000, ranges[0].min);
  EXPECT_EQ(60000, ranges[0].max);
  for (int i = 1; i < 5; ++i) {
    EXPECT_EQ(-1, ranges[i].min);
    EXPECT_EQ(-1, ranges[i].max);
  }
  EXPECT_TRUE(log_.Lines().empty());
  dev->common.close(&dev->common);
}

struct TextCase {
  int carrier;
  std::vector<int> pattern;
  std::string text;
};

TEST_F(IrHal, TransmitWritesOneLineOfDecimalText) {
  // The empty pattern shows that the comma after the carrier stays even with no durations. The
  // last row covers both ends of int; the smallest is written as a subtraction because 2147483648
  // alone does not fit an int.
  const TextCase cases[] = {
      {10000, {100, 200, 300}, "10000,100,200,300"},
      {10000, {}, "10000,"},
      {38000, {560}, "38000,560"},
      {-1, {0, -2147483647 - 1, 2147483647}, "-1,0,-2147483648,2147483647"},
  };
  consumerir_device_t* dev = OpenWithDriver();
  ASSERT_NE(nullptr, dev);
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Emptied for each case, so nothing left by the case before can mix with the text being
    // compared.
    ASSERT_TRUE(vtx_test::WriteFile(kDriverFile, ""));
    log_.Clear();
    EXPECT_EQ(0, Transmit(dev, c.carrier, c.pattern));
    EXPECT_EQ(c.text, vtx_test::ReadFileOr(kDriverFile, "missing"));
    EXPECT_EQ(std::vector<LogLine>{kTransmitting}, log_.Lines());
  }
  dev->common.close(&dev->common);
}

// "10000," then n durations of four digits: 5 * n + 5 characters.
std::vector<int> PatternOfTextLength(size_t length) {
  // For 4095 this gives 4090 / 5 = 818 durations, and 5 * 818 + 5 is 4095 again. For 4096 one
  // character is left over, so the last duration becomes 10000 with five digits. The length less 5
  // must leave a remainder of 0 or 1 when divided by 5.
  std::vector<int> pattern((length - 5) / 5, 1000);
  if ((length - 5) % 5 == 1) pattern.back() = 10000;
  return pattern;
}

TEST_F(IrHal, TransmitTakesTextsUpTo4095Characters) {
  consumerir_device_t* dev = OpenWithDriver();
  ASSERT_NE(nullptr, dev);
  const std::vector<int> pattern = PatternOfTextLength(4095);
  EXPECT_EQ(0, Transmit(dev, 10000, pattern));
  const std::string text = vtx_test::ReadFileOr(kDriverFile);
  EXPECT_EQ(4095u, text.size());
  // Both ends are checked: the text starts with the carrier and ends in a duration, without a
  // trailing comma.
  EXPECT_EQ("10000,1000,1000,", text.substr(0, 16));
  EXPECT_EQ(",1000,1000", text.substr(text.size() - 10));
  dev->common.close(&dev->common);
}

TEST_F(IrHal, TransmitRefusesTextsOf4096CharactersOrMore) {
  consumerir_device_t* dev = OpenWithDriver();
  ASSERT_NE(nullptr, dev);
  for (size_t length : {4096, 4100, 20005}) {
    SCOPED_TRACE(length);
    // The old content must survive, because the text is built and refused before the driver file
    // is opened.
    ASSERT_TRUE(vtx_test::WriteFile(kDriverFile, "earlier"));
    log_.Clear();
    EXPECT_EQ(-E2BIG, Transmit(dev, 10000, PatternOfTextLength(length)));
    EXPECT_EQ("earlier", vtx_test::ReadFileOr(kDriverFile));
    // The order matters: the line logged on entry, the formatting error, then the final result,
    // where -7 is -E2BIG.
    const std::vector<LogLine> expected = {kTransmitting, Error("Error: too many pattern\n"),
                                           TransmitFailed(-7)};
    EXPECT_EQ(expected, log_.Lines());
  }
  dev->common.close(&dev->common);
}

TEST_F(IrHal, TransmitRefusesAMissingPattern) {
  consumerir_device_t* dev = OpenWithDriver();
  ASSERT_NE(nullptr, dev);
  // Called directly because the Transmit helper takes its length from the vector and cannot pair a
  // null pattern with 3. This refusal has no error line of its own, so only the final one follows.
  EXPECT_EQ(-EINVAL, dev->transmit(dev, 10000, nullptr, 3));
  EXPECT_EQ("", vtx_test::ReadFileOr(kDriverFile, "missing"));
  const std::vector<LogLine> expected = {kTransmitting, TransmitFailed(-EINVAL)};
  EXPECT_EQ(expected, log_.Lines());
  dev->common.close(&dev->common);
}

// A driver file that stays unopenable ends the retries with its errno.
TEST_F(IrHal, TransmitFailsWhenTheDriverFileCannotBeOpened) {
  struct Case {
    bool directory;
    int err;
  };
  consumerir_device_t* dev = OpenWithDriver();
  ASSERT_NE(nullptr, dev);
  // Opening a directory for writing gives EISDIR, and a missing path gives ENOENT.
  for (const Case& c : {Case{true, EISDIR}, Case{false, ENOENT}}) {
    SCOPED_TRACE(c.err);
    // Runs in both rounds: the first removes the driver file, the second the directory the first
    // round put in its place.
    ASSERT_TRUE(vtx_test::RemovePath(kDriverFile));
    if (c.directory) {
      ASSERT_TRUE(vtx_test::MakeDirs(kDriverFile));
    }
    log_.Clear();
    EXPECT_EQ(-c.err, Transmit(dev, 10000, {1, 2}));
    const std::vector<LogLine> expected = {
        kTransmitting, Error("Failed to open! (err=" + std::to_string(-c.err) + ")"),
        TransmitFailed(-c.err)};
    EXPECT_EQ(expected, log_.Lines());
  }
  dev->common.close(&dev->common);
}

// A file size limit makes the kernel refuse or cut the write, as a driver
// taking less than the line would. A cut write still succeeds, with its count
// logged.
TEST_F(IrHal, TransmitReportsAFailedWriteAndLogsACutOne) {
  struct Case {
    rlim_t limit;
    int result;
    std::string written;
    std::vector<LogLine> after_first_line;
  };
  consumerir_device_t* dev = OpenWithDriver();
  ASSERT_NE(nullptr, dev);
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with EFBIG instead.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
  // The line is "10000,100,200", 13 bytes. A limit of 0 leaves no room, so the write fails; a
  // limit of 5 lets "10000" through, and the transmit still returns 0.
  const Case cases[] = {
      {0, -EFBIG, "", {TransmitFailed(-EFBIG)}},
      {5, 0, "10000", {Error("Short write to /sys/class/vtx/vtx_ir/ir_send: 5 of 13 bytes")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    ASSERT_TRUE(vtx_test::WriteFile(kDriverFile, ""));
    log_.Clear();
    rlimit limited = saved;
    // Only the soft limit is lowered. With the hard limit unchanged, the process may raise it back
    // without privileges.
    limited.rlim_cur = c.limit;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
    const int result = Transmit(dev, 10000, {100, 200});
    // The limit holds for the whole process, so it is lifted before anything else, such as a test
    // report, is written to a file.
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &saved));
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.written, vtx_test::ReadFileOr(kDriverFile, "missing"));
    std::vector<LogLine> expected = {kTransmitting};
    expected.insert(expected.end(), c.after_first_line.begin(), c.after_first_line.end());
    EXPECT_EQ(expected, log_.Lines());
  }
  dev->common.close(&dev->common);
}

}  // namespace
}  // namespace irhal_test
