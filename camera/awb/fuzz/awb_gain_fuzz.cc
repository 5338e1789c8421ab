// Random tuning blocks, group accumulators, gains and flash inputs through the group mix, the
// correction chain and the flash path: no crash, no sanitizer report, flash gains normalised.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "awb_color_temp.h"
#include "awb_flash.h"
#include "awb_gain_correction.h"
#include "awb_group.h"
#include "awb_lifecycle.h"
#include "awb_modes.h"
#include "awb_status.h"
#include "fuzz_input.h"

namespace {

// Either a raw word or a Q16 value near 1.0, so both extremes and ordinary values occur.
int32_t Gain(Input* in) { return (in->Byte() & 1) ? in->Word() : 0x4000 + in->Byte() * 0x300; }

template <typename T>
void Fill(Input* in, T* t) {
  uint8_t* p = reinterpret_cast<uint8_t*>(t);
  for (size_t i = 0; i < sizeof(T); ++i) p[i] = in->Byte();
}

alignas(8) uint8_t gWork[1024];
AwbBlockStat gFlashBlocks[256];
AwbBlockStat gPreFlashBlocks[256];
int32_t gCodes[256];
AwbStatusDebugInfo gDebug;
AwbGroupParam gGroup;
AwbGainLimitParam gLimits;
AwbLowBvParam gLowBv;
AwbColorTempTable gColorTemps;
AwbFlashDesignData gFlashDesign;

void Check(bool ok) {
  if (!ok) abort();
}

void FillAccumulators(Input* in) {
  QmAwbStatusGroupClear();
  const int blocks = in->Byte();
  for (int i = 0; i < blocks; ++i) {
    const int32_t g = in->Byte() % kAwbGroupCount;
    const int32_t rgb[3] = {in->Byte() * 8, in->Byte() * 8, in->Byte() * 8};
    QmAwbStatusRGBSumAddition(g, rgb, (in->Byte() & 1) ? in->Word() : in->Byte() * 256);
    QmAwbStatusSetGroupRatio(in->Byte() * 256, g);
    if (in->Byte() & 1) QmAwbStatusAddBlackCarbonCount();
  }
  QmAwbStatusNeutralGreenRatioSumAddition(7, in->Word());
  QmAwbStatusNeutralGreenRatioSumAddition(10, in->Word());
  QmAwbStatusSetTotalAverageLum(in->Word());
  if (in->Byte() & 1) QmAwbStatusSetGroupCount(in->Word(), in->Byte() % kAwbGroupCount);
}

// Tuning blocks of random bytes, counts included: every count is clamped before use.
// Returns whether any block was replaced.
bool MaybeRandomTuning(Input* in) {
  const uint8_t which = in->Byte() & 0xF;
  if (which & 1) {
    Fill(in, &gGroup);
    QmAwbGroupInitialize(&gGroup);
  }
  if (which & 2) {
    Fill(in, &gLimits);
    QmAwbGainLimitInitialize(&gLimits);
  }
  if (which & 4) {
    Fill(in, &gLowBv);
    QmAwbLowBVGainControlInitialize(&gLowBv);
  }
  if (which & 8) {
    Fill(in, &gColorTemps);
    QmColorTempInitialize(&gColorTemps);
  }
  return which != 0;
}

void GroupsAndCorrections(Input* in) {
  AwbAeInfo ae;
  for (int32_t& w : ae.words)
    w = (in->Byte() & 1) ? in->Word() : static_cast<int8_t>(in->Byte()) * 0x4000;
  QmAwbSetAeInfo(&ae);
  FillAccumulators(in);
  QmAwbGroupResetValidGroupCnt();
  QmAwbGroupGetWeightGain();
  QmAwbGroupCalcVariance();
  Check(QmAwbGroupGetValidGroupCnt() >= 0 && QmAwbGroupGetValidGroupCnt() <= 10);
  AwbGain g{Gain(in), Gain(in), Gain(in)};
  QmAwbGainLimitControl(&g, in->Word());
  QmAwbLowTempGainControl(&g, in->Byte() % 12);
  QmAwbLowBVGainControlCalculate(&g);
  QmAwbStatusSetCandidate(&g, 14);
  QmCTCalculateCT();
  QmAwbGainControlbyColorTemp(&g);
  QmAwbPreferColorGainControl(&g);
  const AwbLine l1{in->Word(), in->Word(), in->Word()};
  const AwbLine l2{in->Word(), in->Word(), in->Word()};
  const AwbPoint a{in->Word(), in->Word()};
  const AwbPoint b{in->Word(), in->Word()};
  AwbPoint x;
  QmAwbGainLimitCross(&l1, &a, &b, &l2, &b, &a, &x);
}

void FillBlocks(Input* in, AwbBlockStat* blocks) {
  const bool raw = in->Byte() & 1;
  for (int i = 0; i < 256; ++i) {
    if (raw) {
      blocks[i] = AwbBlockStat{in->Word(), in->Word(), in->Word(), 0};
    } else {
      const int32_t base = 16 + in->Byte() * 4;
      blocks[i] = AwbBlockStat{(base + static_cast<int8_t>(in->Byte())) * 65536, base * 65536,
                               (base + static_cast<int8_t>(in->Byte())) * 65536, 0};
    }
  }
}

// With the shipped tuning the capture gain is positive and the flash table's limits
// keep R and B within 1.0-3.0 times the adjust ratios, so the smallest lands on 1.0.
void CheckNormalised(const AwbGain& g) {
  int32_t n = g.g;
  if (n > g.b) n = g.b;
  if (n > g.r) n = g.r;
  Check(n >= 0xFFF0 && n <= 0x10010);
}

void Flash(Input* in, AwbStatistics* stats, bool shippedTuning) {
  const bool randomDesign = in->Byte() & 1;
  if (randomDesign) {
    Fill(in, &gFlashDesign);
    VTX_FlashAWBInitialize(16, 16, stats, &gFlashDesign);
  }
  FillBlocks(in, gFlashBlocks);
  FillBlocks(in, gPreFlashBlocks);
  AwbAeInfo noFlash{};
  AwbAeInfo preFlash{};
  noFlash.words[3] = static_cast<int8_t>(in->Byte()) * 0x2000;
  for (int32_t& w : preFlash.words) w = static_cast<int8_t>(in->Byte()) * 0x2000;
  if (in->Byte() & 1) preFlash.words[3] = in->Word();
  VTX_QmAwbSetAeInfo_for_NoFlash(&noFlash);
  VTX_QmAwbSetAeInfo_for_PreFlash((in->Byte() % 8) ? &preFlash : nullptr);
  VTX_QmAwbSetBlockUnit_NoFlash(gFlashBlocks);
  VTX_QmAwbSetBlockUnit_PreFlash(gPreFlashBlocks);
  const AwbGain ambient{Gain(in), Gain(in), Gain(in)};
  VTX_QmAwbSetAwbGain_NoFlash(&ambient);
  int32_t matrix[9];
  for (int32_t& m : matrix) m = Gain(in);
  VTX_QmAwbSetCCM_NoFlash(matrix);
  for (int shot = 0; shot < 2; ++shot) {
    AwbGain out;
    Check(VTX_Get_Flash_AWB_Gain(&out) == 1);
    const bool ambientResult = out.r == ambient.r && out.g == ambient.g && out.b == ambient.b;
    if (shippedTuning && !randomDesign && !ambientResult) CheckNormalised(out);
    VTX_Get_Flash_CCM(matrix);
  }
  AwbGain tracked;
  GetWBGrayTrk(Gain(in), 0x10000, Gain(in), &tracked);
  VTX_NoFlash_Bv_Compensation();
  VTX_GetDiffBlockUnitAndAverageNormalization();
  VTX_Fix_Power2(in->Word());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  AwbStatistics stats{};
  stats.width = stats.height = 16;
  stats.lastColumn = stats.lastRow = 15;
  stats.blocks = AwbAddressOf(gFlashBlocks);
  const AwbGain adjust{0x10000 + static_cast<int16_t>(in.Word()) * 4, 0x10000,
                       0x10000 - static_cast<int16_t>(in.Word()) * 4};
  Check(QmAwbCreate(gWork, sizeof(gWork), &adjust, &stats) == 1);
  if (in.Byte() & 1) QmAwbSetDebugInfo(gCodes, &gDebug);
  const bool shippedTuning = !MaybeRandomTuning(&in);
  GroupsAndCorrections(&in);
  Flash(&in, &stats, shippedTuning);
  return 0;
}
