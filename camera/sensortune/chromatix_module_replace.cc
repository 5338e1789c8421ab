// Applies the records of a sub-module block to a main block, in record order.

#include <string.h>

#include "chromatix_layout.h"
#include "sensortune_log.h"

namespace sensortune {
namespace {

constexpr const char* kFunction = "chromatix_module_replace";

constexpr size_t kVersionOffset = offsetof(ChromatixModuleRecord, version);
constexpr size_t kFlagOffset = offsetof(ChromatixModuleRecord, flag);
constexpr size_t kPayloadOffset = offsetof(ChromatixModuleRecord, payload);

// The version text comes from a file; it is printed only up to its last byte.
void LogRecordVersion(const uint8_t* record, int index, int32_t module_id) {
  char version[kVersionTextSize];
  memcpy(version, record + kVersionOffset, sizeof(version));
  version[sizeof(version) - 1] = '\0';
  ALOGE("%s:%d %02d - module ID(%02d) version: %s\n", kFunction, 28, index, module_id,
                 version);
}

// A few sub-modules report the value they brought in.
void LogReplacedValue(int32_t module_id, const uint8_t* block, const uint8_t* payload) {
  switch (module_id) {
    case 1:
      ALOGE("%s:%d max_blk_increase:%d ==> %d\n", kFunction, 41, ReadLe16(payload + 20),
                     ReadLe16(block + 32));
      break;
    case 3:
      ALOGE("%s:%d abf2_config[3].threshold_blue[0]:%d\n", kFunction, 55,
                     ReadLe16(block + 660));
      break;
    case 5:
      ALOGE("%s:%d %s: tovi_sig=%x\n", kFunction, 66, kFunction, ReadLe32(block + 15504));
      break;
    case 20:
      ALOGE("%s:%d chromatix_radial_noise_reduction.lut_size:%d\n", kFunction, 155,
                     ReadInt32(block + 65904));
      break;
    default:
      break;
  }
}

void ApplyRecord(uint8_t* block, const uint8_t* record, int index) {
  const int32_t module_id = ReadInt32(record);
  const ModulePlace* place = FindModulePlace(module_id);
  if (place == nullptr) {
    ALOGE("%s:%d TBD: Invalid module_id(%d) - use default chromatix\n", kFunction, 21,
                   module_id);
    return;
  }
  if (ReadInt32(record + kFlagOffset) != 0) LogRecordVersion(record, index, module_id);
  const uint8_t* payload = record + kPayloadOffset;
  memcpy(block + place->offset, payload, place->length);
  LogReplacedValue(module_id, block, payload);
}

}  // namespace
}  // namespace sensortune

extern "C" int chromatix_module_replace(void* chromatix, void* modules) {
  using namespace sensortune;
  if (chromatix == nullptr || modules == nullptr) return 0;
  auto* block = static_cast<uint8_t*>(chromatix);
  const auto* sub = static_cast<const uint8_t*>(modules);
  const int32_t count = ReadInt32(sub + kModuleCountOffset);
  // Only 30 records fit in the block, whatever the count claims.
  const int records = count < kMaxModuleRecords ? count : kMaxModuleRecords;
  for (int i = 0; i < records; ++i) {
    ApplyRecord(block, sub + kFirstRecordOffset + static_cast<size_t>(i) * kRecordSize, i);
  }
  return 0;
}
