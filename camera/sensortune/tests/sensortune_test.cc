#include <android/log.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "library_loader.h"
#include "log_capture.h"
#include "files.h"

namespace {

using vtx_test::LogLine;

constexpr size_t kMainSize = 71732;
constexpr size_t kSubSize = 790812;
constexpr size_t kRecordSize = 26360;
constexpr size_t kPayload = 264;
constexpr const char* kDefaultFile = "/system/lib/K41RA_chromatix_imx240_default.dat";
constexpr const char* kSubFile = "/system/lib/K41RA_chromatix_imx240_hfr_1080p_b.dat";

struct Place {
  size_t offset;
  size_t length;
};

// Destination of each module ID 1 ... 32 in the main block.
const Place kPlaces[33] = {
    {0, 0},         {12, 32},     {72, 16},     {88, 1356},    {71532, 100}, {15504, 320},
    {15824, 404},   {16676, 420}, {17096, 15452}, {32704, 576}, {33552, 100}, {33652, 812},
    {34464, 164},   {34740, 3940}, {38680, 26096}, {64776, 72}, {65428, 16},  {65496, 24},
    {65520, 8},     {65668, 24},  {65860, 5444}, {65840, 20},  {71304, 200}, {71504, 28},
    {71636, 12},    {71648, 84},  {44, 28},     {1444, 9556},  {11000, 4504}, {32548, 156},
    {34628, 36},    {34664, 4},   {65692, 148},
};

const int kBuiltInIds[6] = {27, 8, 21, 9, 10, 15};

using Bytes = std::vector<uint8_t>;

Bytes BuiltInDefault() {
  Bytes b(kMainSize);
  for (uint32_t i = 0; i < kMainSize; ++i) b[i] = static_cast<uint8_t>(i * 151u + (i >> 8));
  return b;
}

// A main block as the six built-in records (with zero payloads) leave it.
Bytes WithBuiltInRecords(Bytes block) {
  for (int id : kBuiltInIds) {
    memset(block.data() + kPlaces[id].offset, 0, kPlaces[id].length);
  }
  return block;
}

void PutInt32(Bytes* b, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutInt16(Bytes* b, size_t offset, uint16_t v) {
  (*b)[offset] = static_cast<uint8_t>(v);
  (*b)[offset + 1] = static_cast<uint8_t>(v >> 8);
}
size_t RecordAt(int index) { return 12 + kRecordSize * static_cast<size_t>(index); }

// A sub-module block with count records; each added record gets an ID and a
// payload that starts with the given byte and counts up.
struct SubModules {
  Bytes bytes = Bytes(kSubSize, 0);
  explicit SubModules(int32_t count) { PutInt32(&bytes, 8, static_cast<uint32_t>(count)); }
  size_t Record(int index, int32_t id, uint8_t first = 0, int32_t flag = 0,
                const std::string& version = "") {
    const size_t at = RecordAt(index);
    PutInt32(&bytes, at, static_cast<uint32_t>(id));
    memcpy(bytes.data() + at + 4, version.data(), version.size());
    PutInt32(&bytes, at + 260, static_cast<uint32_t>(flag));
    for (size_t i = 0; i < 26096; ++i) bytes[at + kPayload + i] = static_cast<uint8_t>(first + i);
    return at + kPayload;
  }
  std::string Text(size_t length = kSubSize) const {
    return std::string(bytes.begin(), bytes.begin() + static_cast<long>(length));
  }
};

// The block with one payload (from first, counting up) copied to an ID's place.
Bytes Patched(Bytes block, int id, uint8_t first) {
  for (size_t i = 0; i < kPlaces[id].length; ++i) {
    block[kPlaces[id].offset + i] = static_cast<uint8_t>(first + i);
  }
  return block;
}

LogLine Line(const char* function, int number, const std::string& rest) {
  return {ANDROID_LOG_ERROR, "mm-camera-sensor",
          std::string(function) + ":" + std::to_string(number) + " " + rest};
}
LogLine Load(int number, const std::string& rest) { return Line("load_chromatix", number, rest); }
LogLine Replace(int number, const std::string& rest) {
  return Line("chromatix_module_replace", number, rest);
}

const LogLine kStart = Load(56, "##K41RA_chromatix_hfr_1080p_b\n\n");

// The descriptor number the next open will get.
int NextFd() {
  const int fd = open("/dev/null", O_RDONLY);
  close(fd);
  return fd;
}

std::vector<LogLine> SubFileLines(int fd, size_t size, int count_before) {
  return {Load(112, "fd_chromatix=" + std::to_string(fd) + " \n\n"),
          Load(114, "chromatix : file size " + std::to_string(size) + "\n\n"),
          Load(116, "chromatix : num_of_module(" + std::to_string(count_before) +
                        "), required file size 790812\n\n"),
          Load(121, std::string("chromatix : update chromatix params from ") + kSubFile + " \n\n"),
          Load(129, "chromatix sub_module : change params\n\n")};
}

std::vector<LogLine> Concat(std::vector<LogLine> a, const std::vector<LogLine>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class SensorTune : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    handle_ = vtx_test::LoadLibrary(SENSORTUNE_SO, &why);
    ASSERT_NE(nullptr, handle_) << why;
    load_ = vtx_test::FindEntry<void* (*)()>(handle_, "load_chromatix");
    replace_ = vtx_test::FindEntry<int (*)(void*, void*)>(handle_, "chromatix_module_replace");
    builtin_ = vtx_test::FindEntry<uint8_t*>(handle_, "chromatix_imx240_hfr_1080p_b_parms");
    loaded_ = vtx_test::FindEntry<uint8_t*>(handle_, "chromatix_imx240_sub_parms_d");
    ASSERT_TRUE(load_ && replace_ && builtin_ && loaded_);
  }

  // The working block after one load_chromatix, with only that call's log.
  Bytes LoadBlock() {
    log_.Clear();
    const uint8_t* block = static_cast<const uint8_t*>(load_());
    if (block == nullptr) return {};
    if (first_block_ == nullptr) first_block_ = block;
    EXPECT_EQ(first_block_, block);
    return Bytes(block, block + kMainSize);
  }

  size_t SymbolSize(const char* name) {
    Dl_info info;
    void* entry = nullptr;
    void* addr = dlsym(handle_, name);
    if (dladdr1(addr, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr) return 0;
    return static_cast<const ElfW(Sym)*>(entry)->st_size;
  }

  void* handle_ = nullptr;
  void* (*load_)() = nullptr;
  int (*replace_)(void*, void*) = nullptr;
  uint8_t* builtin_ = nullptr;
  uint8_t* loaded_ = nullptr;
  const uint8_t* first_block_ = nullptr;
  vtx_test::LogCapture log_;
};

TEST_F(SensorTune, ExportsBothSubModuleBlocksAtTheFormatSize) {
  EXPECT_EQ(kSubSize, SymbolSize("chromatix_imx240_hfr_1080p_b_parms"));
  EXPECT_EQ(kSubSize, SymbolSize("chromatix_imx240_sub_parms_d"));
  EXPECT_EQ(Bytes(kSubSize, 0), Bytes(loaded_, loaded_ + kSubSize));
}

TEST_F(SensorTune, BuiltInSubModuleBlockHoldsTheSixRecords) {
  const char* versions[6] = {"abf3", "gamma", "cds", "colorconv", "CS MCE", "afd"};
  SubModules expected(6);
  PutInt32(&expected.bytes, 0, 772);
  PutInt32(&expected.bytes, 4, 1);
  for (int i = 0; i < 6; ++i) {
    expected.Record(i, kBuiltInIds[i], 0, 0,
                    std::string("sample chromatix module header : ") + versions[i]);
    memset(expected.bytes.data() + RecordAt(i) + kPayload, 0, 26096);
  }
  EXPECT_TRUE(expected.bytes == Bytes(builtin_, builtin_ + kSubSize));
}

TEST_F(SensorTune, WithoutFilesTheBuiltInDataIsUsed) {
  const Bytes expected = WithBuiltInRecords(BuiltInDefault());
  EXPECT_TRUE(expected == LoadBlock());
  EXPECT_EQ(std::vector<LogLine>{kStart}, log_.Lines());
  EXPECT_TRUE(expected == LoadBlock());
  EXPECT_EQ(std::vector<LogLine>{kStart}, log_.Lines());
}

TEST_F(SensorTune, DefaultFileOfAnotherSizeIsIgnored) {
  for (size_t size : {kMainSize - 1, kMainSize + 1, size_t{0}}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(vtx_test::WriteFile(kDefaultFile, std::string(size, '\x11')));
    const int fd = NextFd();
    EXPECT_TRUE(WithBuiltInRecords(BuiltInDefault()) == LoadBlock());
    const std::vector<LogLine> expected = {
        kStart, Load(75, "fd_chromatix=" + std::to_string(fd) + " \n\n"),
        Load(77, "chromatix : file size " + std::to_string(size) + "\n\n"),
        Load(79, "chromatix : required file size 71732\n\n"),
        Load(94, "chromatix default : Use default params\n\n")};
    EXPECT_EQ(expected, log_.Lines());
  }
}

TEST_F(SensorTune, DefaultFileOfTheBlockSizeReplacesTheDefault) {
  Bytes file(kMainSize);
  for (size_t i = 0; i < kMainSize; ++i) file[i] = static_cast<uint8_t>(i * 7 + 3);
  ASSERT_TRUE(vtx_test::WriteFile(kDefaultFile, std::string(file.begin(), file.end())));
  const int fd = NextFd();
  EXPECT_TRUE(WithBuiltInRecords(file) == LoadBlock());
  const std::vector<LogLine> expected = {
      kStart, Load(75, "fd_chromatix=" + std::to_string(fd) + " \n\n"),
      Load(77, "chromatix : file size 71732\n\n"),
      Load(79, "chromatix : required file size 71732\n\n"),
      Load(82, std::string("chromatix : update chromatix params from ") + kDefaultFile + " \n\n"),
      Load(91, "chromatix default : change params\n\n")};
  EXPECT_EQ(expected, log_.Lines());
}

TEST_F(SensorTune, EveryModuleIdLandsAtItsPlace) {
  for (int id = 1; id <= 32; ++id) {
    SCOPED_TRACE(id);
    SubModules modules(1);
    modules.Record(0, id, static_cast<uint8_t>(id));
    Bytes block(kMainSize, 0);
    EXPECT_EQ(0, replace_(block.data(), modules.bytes.data()));
    EXPECT_TRUE(Patched(Bytes(kMainSize, 0), id, static_cast<uint8_t>(id)) == block);
  }
}

TEST_F(SensorTune, SubModuleFileWithoutRecordsPatchesNothing) {
  ASSERT_TRUE(vtx_test::WriteFile(kSubFile, SubModules(0).Text()));
  const int fd = NextFd();
  EXPECT_TRUE(BuiltInDefault() == LoadBlock());
  EXPECT_EQ(Concat({kStart}, SubFileLines(fd, kSubSize, 0)), log_.Lines());
}

TEST_F(SensorTune, InvalidModuleIdsAreLoggedAndSkipped) {
  SubModules modules(4);
  modules.Record(0, 0, 0x40);
  modules.Record(1, 33, 0x50);
  modules.Record(2, -1, 0x60);
  modules.Record(3, 2, 0x70);
  ASSERT_TRUE(vtx_test::WriteFile(kSubFile, modules.Text()));
  const int fd = NextFd();
  EXPECT_TRUE(Patched(BuiltInDefault(), 2, 0x70) == LoadBlock());
  const std::vector<LogLine> expected = Concat(
      Concat({kStart}, SubFileLines(fd, kSubSize, 0)),
      {Replace(21, "TBD: Invalid module_id(0) - use default chromatix\n"),
       Replace(21, "TBD: Invalid module_id(33) - use default chromatix\n"),
       Replace(21, "TBD: Invalid module_id(-1) - use default chromatix\n")});
  EXPECT_EQ(expected, log_.Lines());
}

TEST_F(SensorTune, FlaggedRecordsPrintIndexIdAndVersion) {
  SubModules modules(3);
  modules.Record(0, 2, 1);
  modules.Record(1, 7, 2, 1, "tuning v1.2");
  modules.Record(2, 24, 3, -5, std::string(256, 'x'));  // no terminator in the file
  EXPECT_EQ(0, replace_(Bytes(kMainSize).data(), modules.bytes.data()));
  const std::vector<LogLine> expected = {
      Replace(28, "01 - module ID(07) version: tuning v1.2\n"),
      Replace(28, "02 - module ID(24) version: " + std::string(255, 'x') + "\n")};
  EXPECT_EQ(expected, log_.Lines());
}

TEST_F(SensorTune, LaterRecordsWin) {
  SubModules modules(3);
  modules.Record(0, 2, 0x10);
  modules.Record(1, 26, 0x20);
  modules.Record(2, 2, 0x30);
  Bytes block = BuiltInDefault();
  EXPECT_EQ(0, replace_(block.data(), modules.bytes.data()));
  EXPECT_TRUE(Patched(Patched(BuiltInDefault(), 26, 0x20), 2, 0x30) == block);
}

// The buffer holds only 30 records; reading a 31st would overrun it (ASan).
TEST_F(SensorTune, AtMostThirtyRecordsAreProcessed) {
  for (int32_t count : {31, 1000, 2147483647}) {
    SubModules modules(count);
    for (int i = 0; i < 30; ++i) modules.Record(i, 40 + i);
    log_.Clear();
    EXPECT_EQ(0, replace_(Bytes(kMainSize).data(), modules.bytes.data()));
    EXPECT_EQ(30u, log_.Lines().size()) << count;
  }
}

TEST_F(SensorTune, CountBelowOnePatchesNothing) {
  for (int32_t count : {0, -1, -2147483647 - 1}) {
    SubModules modules(count);
    modules.Record(0, 2, 0x10);
    Bytes block = BuiltInDefault();
    EXPECT_EQ(0, replace_(block.data(), modules.bytes.data()));
    EXPECT_TRUE(BuiltInDefault() == block) << count;
  }
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(SensorTune, ShorterSubModuleFileKeepsTheEarlierFilesTail) {
  SubModules first(2);
  first.Record(0, 2, 0x10);
  first.Record(1, 16, 0x20);
  ASSERT_TRUE(vtx_test::WriteFile(kSubFile, first.Text()));
  EXPECT_TRUE(Patched(Patched(BuiltInDefault(), 2, 0x10), 16, 0x20) == LoadBlock());

  SubModules second(1);
  second.Record(0, 2, 0x30);
  const size_t short_size = RecordAt(1);
  ASSERT_TRUE(vtx_test::WriteFile(kSubFile, second.Text(short_size)));
  const int fd = NextFd();
  // The count still comes from the earlier file when the log line is written,
  // and then from the new one; record 1 is the earlier file's.
  EXPECT_TRUE(Patched(BuiltInDefault(), 2, 0x30) == LoadBlock());
  EXPECT_EQ(Concat({kStart}, SubFileLines(fd, short_size, 2)), log_.Lines());

  SubModules third(2);
  third.Record(0, 2, 0x40);
  ASSERT_TRUE(vtx_test::WriteFile(kSubFile, third.Text(short_size)));
  EXPECT_TRUE(Patched(Patched(BuiltInDefault(), 2, 0x40), 16, 0x20) == LoadBlock());
}

TEST_F(SensorTune, ReportsTheValuesSomeModulesBringIn) {
  SubModules modules(4);
  Bytes& b = modules.bytes;
  PutInt16(&b, modules.Record(0, 1) + 20, 0xBEEF);
  PutInt16(&b, modules.Record(1, 3) + (660 - 88), 0x8001);
  PutInt32(&b, modules.Record(2, 5), 0xDEADBEEF);
  PutInt32(&b, modules.Record(3, 20) + (65904 - 65860), static_cast<uint32_t>(-7));
  ASSERT_TRUE(vtx_test::WriteFile(kSubFile, modules.Text()));
  const int fd = NextFd();
  const Bytes block = LoadBlock();
  const std::vector<LogLine> expected =
      Concat(Concat({kStart}, SubFileLines(fd, kSubSize, 0)),
             {Replace(41, "max_blk_increase:48879 ==> 48879\n"),
              Replace(55, "abf2_config[3].threshold_blue[0]:32769\n"),
              Replace(66, "chromatix_module_replace: tovi_sig=deadbeef\n"),
              Replace(155, "chromatix_radial_noise_reduction.lut_size:-7\n")});
  EXPECT_EQ(expected, log_.Lines());
  EXPECT_EQ(0xEF, block[32]);
  EXPECT_EQ(0xBE, block[33]);
}

}  // namespace
