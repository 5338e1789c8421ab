// What each sub-module ID replaces in the main block.

#include "chromatix_layout.h"

namespace sensortune {
namespace {

constexpr ModulePlace kModulePlaces[kLastModuleId] = {
    {12, 32},       // 1
    {72, 16},       // 2
    {88, 1356},     // 3
    {71532, 100},   // 4
    {15504, 320},   // 5
    {15824, 404},   // 6
    {16676, 420},   // 7
    {17096, 15452}, // 8
    {32704, 576},   // 9
    {33552, 100},   // 10
    {33652, 812},   // 11
    {34464, 164},   // 12
    {34740, 3940},  // 13
    {38680, 26096}, // 14
    {64776, 72},    // 15
    {65428, 16},    // 16
    {65496, 24},    // 17
    {65520, 8},     // 18
    {65668, 24},    // 19
    {65860, 5444},  // 20
    {65840, 20},    // 21
    {71304, 200},   // 22
    {71504, 28},    // 23
    {71636, 12},    // 24
    {71648, 84},    // 25
    {44, 28},       // 26
    {1444, 9556},   // 27
    {11000, 4504},  // 28
    {32548, 156},   // 29
    {34628, 36},    // 30
    {34664, 4},     // 31
    {65692, 148},   // 32
};

constexpr bool PlacesFit() {
  for (const ModulePlace& p : kModulePlaces) {
    if (p.length > kPayloadSize || p.offset + p.length > kMainBlockSize) return false;
  }
  return true;
}
static_assert(PlacesFit(), "every payload copy stays inside the payload and the main block");

}  // namespace

const ModulePlace* FindModulePlace(int32_t module_id) {
  const uint32_t index = static_cast<uint32_t>(module_id) - kFirstModuleId;
  if (index >= static_cast<uint32_t>(kLastModuleId)) return nullptr;
  return &kModulePlaces[index];
}

}  // namespace sensortune
