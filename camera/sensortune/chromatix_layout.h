#ifndef CAMERA_SENSORTUNE_CHROMATIX_LAYOUT_H
#define CAMERA_SENSORTUNE_CHROMATIX_LAYOUT_H

// The parts of the camera stack's chromatix format this module knows: the
// main block as bytes, and the sub-module block whose records replace pieces
// of it. Multi-byte fields are little-endian, like the target.

#include <stddef.h>
#include <stdint.h>

#include "vtx/export.h"

namespace sensortune {

constexpr size_t kMainBlockSize = 71732;
constexpr int kMaxModuleRecords = 30;
constexpr size_t kVersionTextSize = 256;
constexpr size_t kPayloadSize = 26096;
constexpr size_t kModuleCountOffset = 8;
constexpr size_t kFirstRecordOffset = 12;

struct ChromatixModuleRecord {
  int32_t module_id;
  char version[kVersionTextSize];
  int32_t flag;
  uint8_t payload[kPayloadSize];
};

struct ChromatixSubModuleBlock {
  int32_t header[2];
  int32_t module_count;
  ChromatixModuleRecord records[kMaxModuleRecords];
};

constexpr size_t kRecordSize = sizeof(ChromatixModuleRecord);
constexpr size_t kSubModuleBlockSize = sizeof(ChromatixSubModuleBlock);
static_assert(kRecordSize == 26360, "record layout of the camera stack");
static_assert(kSubModuleBlockSize == 790812, "sub-module block layout of the camera stack");
static_assert(offsetof(ChromatixSubModuleBlock, module_count) == kModuleCountOffset, "count");
static_assert(offsetof(ChromatixSubModuleBlock, records) == kFirstRecordOffset, "records");
static_assert(offsetof(ChromatixModuleRecord, flag) == 260, "flag");
static_assert(offsetof(ChromatixModuleRecord, payload) == 264, "payload");

struct MainBlock {
  uint8_t bytes[kMainBlockSize];
};

// Where a module ID's payload lands in the main block.
struct ModulePlace {
  uint32_t offset;
  uint32_t length;
};

constexpr int kFirstModuleId = 1;
constexpr int kLastModuleId = 32;

// The place of a module ID, or null when the ID is outside 1 ... 32.
const ModulePlace* FindModulePlace(int32_t module_id);

extern const MainBlock kDefaultMainBlock;

// Field reads at any alignment, in the format's byte order.
inline uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint16_t ReadLe16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline int32_t ReadInt32(const uint8_t* p) { return static_cast<int32_t>(ReadLe32(p)); }

}  // namespace sensortune

extern "C" {
VTX_EXPORT extern sensortune::ChromatixSubModuleBlock chromatix_imx240_hfr_1080p_b_parms;
VTX_EXPORT extern sensortune::ChromatixSubModuleBlock chromatix_imx240_sub_parms_d;
VTX_EXPORT void* load_chromatix(void);
VTX_EXPORT int chromatix_module_replace(void* chromatix, void* modules);
}

#endif
