// libFuzzer target for the two tuning override files as load_chromatix reads
// them: any default file (of the required size or not) and any sub-module
// file (any length, module count, IDs, flags, version texts without a
// terminator), in a private phone root. Every call must hand out the one
// working block, holding exactly what the files and the built-in data make of
// it; the sub-module buffer must keep what earlier, longer files left in it.
#include <android/log.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chromatix_layout.h"
#include "fuzz_input.h"
#include "fuzz_phone_root.h"

namespace {

using namespace sensortune;

constexpr const char* kDefaultPath = "/system/lib/K41RA_chromatix_imx240_default.dat";
constexpr const char* kSubModulePath = "/system/lib/K41RA_chromatix_imx240_hfr_1080p_b.dat";

// Input flags (first byte).
constexpr uint8_t kDefaultPresent = 1;
constexpr uint8_t kDefaultExactSize = 2;
constexpr uint8_t kSubModulePresent = 4;
constexpr uint8_t kSubModuleRaw = 8;

// What chromatix_imx240_sub_parms_d must hold: zero at load, then each file overlaid.
std::vector<uint8_t>* g_expected_sub;
void* g_first_block;

// Reads the log line the way a log reader would, so an unterminated text shows.
void ReadLogLine(const struct __android_logger_data*, const char* message) {
  if (strlen(message) > 4096) abort();
}

void WriteFileOrDie(const char* path, const std::vector<uint8_t>& bytes) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    perror(path);
    abort();
  }
  close(fd);
}

void PutWord(std::vector<uint8_t>* bytes, size_t offset, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) (*bytes)[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// A default file of the required size or of a size near it or far from it.
std::vector<uint8_t> MakeDefaultFile(Input* in, bool exact) {
  size_t size = kMainBlockSize;
  if (!exact) {
    const uint32_t pick = static_cast<uint32_t>(in->Word());
    size = (pick & 0x80000000u) ? kMainBlockSize + (pick & 3) - 2 : pick % (2 * kMainBlockSize);
  }
  const uint8_t step = static_cast<uint8_t>(in->Byte() | 1);
  const uint8_t start = in->Byte();
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(start + i * step);
  return bytes;
}

// Module IDs mostly near the valid range, sometimes any word.
int32_t ModuleId(Input* in) {
  const uint8_t b = in->Byte();
  if (b < 0xF0) return b % 36 - 1;
  return in->Word();
}

// A sub-module file built record by record, cut at a chosen length.
std::vector<uint8_t> MakeStructuredSubModuleFile(Input* in) {
  const size_t length = static_cast<uint32_t>(in->Word()) % (kSubModuleBlockSize + 4096);
  std::vector<uint8_t> bytes(kSubModuleBlockSize + 4096);
  PutWord(&bytes, 0, 772);
  PutWord(&bytes, 4, 1);
  const uint8_t count = in->Byte();
  PutWord(&bytes, kModuleCountOffset, count < 0xF0 ? count % 40 : in->Word());
  for (size_t i = 0; in->size > 0 && i < kMaxModuleRecords; ++i) {
    const size_t record = kFirstRecordOffset + i * kRecordSize;
    PutWord(&bytes, record, ModuleId(in));
    PutWord(&bytes, record + offsetof(ChromatixModuleRecord, flag), in->Byte() & 3);
    // A length byte of 0xFF fills the whole text, leaving it unterminated.
    const size_t text = in->Byte() == 0xFF ? kVersionTextSize : in->Byte() % kVersionTextSize;
    char* version = reinterpret_cast<char*>(&bytes[record + offsetof(ChromatixModuleRecord, version)]);
    for (size_t k = 0; k < text; ++k) version[k] = static_cast<char>('a' + (in->Byte() % 26));
    const uint8_t fill = in->Byte();
    uint8_t* payload = &bytes[record + offsetof(ChromatixModuleRecord, payload)];
    for (size_t k = 0; k < kPayloadSize; ++k) payload[k] = static_cast<uint8_t>(fill + k);
  }
  bytes.resize(length);
  return bytes;
}

// chromatix_module_replace as the format describes it, on copies.
void ApplyModules(uint8_t* block, const uint8_t* modules) {
  const int32_t count = ReadInt32(modules + kModuleCountOffset);
  for (int32_t i = 0; i < count && i < kMaxModuleRecords; ++i) {
    const uint8_t* record = modules + kFirstRecordOffset + static_cast<size_t>(i) * kRecordSize;
    const ModulePlace* place = FindModulePlace(ReadInt32(record));
    if (place == nullptr) continue;
    memcpy(block + place->offset, record + offsetof(ChromatixModuleRecord, payload), place->length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vtx_test::EnterFuzzPhoneRoot(ReadLogLine);
  g_expected_sub = new std::vector<uint8_t>(kSubModuleBlockSize);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const uint8_t flags = in.Byte();

  std::vector<uint8_t> expected(kDefaultMainBlock.bytes, kDefaultMainBlock.bytes + kMainBlockSize);
  unlink(kDefaultPath);
  if (flags & kDefaultPresent) {
    const std::vector<uint8_t> file = MakeDefaultFile(&in, flags & kDefaultExactSize);
    WriteFileOrDie(kDefaultPath, file);
    if (file.size() == kMainBlockSize) expected = file;
  }

  static const ChromatixSubModuleBlock builtin = chromatix_imx240_hfr_1080p_b_parms;
  const uint8_t* modules = reinterpret_cast<const uint8_t*>(&builtin);
  unlink(kSubModulePath);
  if (flags & kSubModulePresent) {
    const std::vector<uint8_t> file = (flags & kSubModuleRaw)
                                          ? std::vector<uint8_t>(in.data, in.data + in.size)
                                          : MakeStructuredSubModuleFile(&in);
    WriteFileOrDie(kSubModulePath, file);
    std::copy(file.begin(), file.begin() + std::min(file.size(), kSubModuleBlockSize),
              g_expected_sub->begin());
    modules = g_expected_sub->data();
  }
  ApplyModules(expected.data(), modules);

  void* block = load_chromatix();
  if (g_first_block == nullptr) g_first_block = block;
  if (block == nullptr || block != g_first_block) __builtin_trap();
  if (memcmp(block, expected.data(), kMainBlockSize) != 0) __builtin_trap();
  if (memcmp(&chromatix_imx240_sub_parms_d, g_expected_sub->data(), kSubModuleBlockSize) != 0) {
    __builtin_trap();
  }
  if (memcmp(&chromatix_imx240_hfr_1080p_b_parms, &builtin, kSubModuleBlockSize) != 0) {
    __builtin_trap();
  }
  return 0;
}
