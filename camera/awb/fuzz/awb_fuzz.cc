// Random statistics grids, AE records, configurations and adjust gains through
// the entry points: no crash, no sanitizer report, outputs finite and normalised.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "awb_exposure.h"
#include "awb_lifecycle.h"
#include "awb_modes.h"
#include "awb_stats.h"
#include "awb_status.h"
#include "fuzz_input.h"

namespace {

constexpr int kMaxWidth = 64;
constexpr int kMaxHeight = 48;

alignas(8) uint8_t gWork[1024];
AwbBlockStat gBlocks[kMaxWidth * kMaxHeight];
int32_t gCodes[kMaxWidth * kMaxHeight];
AwbStatusDebugInfo gDebug;

void Check(bool ok) {
  if (!ok) abort();
}

// A normalised gain has its smallest component at 1.0 (to the reciprocal's
// rounding), unless that component was zero or negative and left alone.
void CheckNormalised(const AwbGain& before, const AwbGain& g) {
  int32_t m = before.r;
  if (before.r > before.g) m = before.g;
  if (m > before.b) m = before.b;
  if (m <= 0 || m < 0x100) return;  // no meaningful normalisation of such a triple
  int32_t n = g.r;
  if (n > g.g) n = g.g;
  if (n > g.b) n = g.b;
  Check(n >= 0xFFF0 && n <= 0x10010);
}

void RunFrame(Input* in, AwbStatistics* stats) {
  AwbAeInfo ae;
  for (int32_t& w : ae.words) w = in->Word();
  QmAwbSetAeInfo(&ae);
  QmAwbSetStatistics(stats);
  const uint8_t mode = in->Byte();
  switch (mode % 7) {
    case 0: QmAwbMainLiveView(); break;
    case 1: QmAwbMainMovie(); break;
    case 2: QmAwbMainCapture(); break;
    case 3: {
      AwbConfig config{in->Byte() % 4, static_cast<int8_t>(in->Byte()), {0, 0, 0}};
      QmAwbSetConfig(&config);
      QmAwbMainManual();
      break;
    }
    case 4: QmAwbMainCustom(); break;
    case 5: QmAwbResetSpeed(); QmAwbMainLiveView(); break;
    default: QmAwbMainOrderColerTemp(); break;
  }
  const int32_t delta = QmAwbExposureGetDeltaBV();
  Check(mode % 7 == 3 || mode % 7 == 4 || mode % 7 == 6 ||
        (delta >= -kAwbDeltaBvLimit && delta <= kAwbDeltaBvLimit));
  AwbGain g, candidate;
  QmAwbGetWbGain(&g);
  QmAwbStatusGetCandidate(&candidate, 16);
  if (mode % 7 == 2) CheckNormalised(candidate, g);
  AwbGain food = g, ois;
  QmAwbGetFoodModeGain(&food, static_cast<int8_t>(in->Byte()) % 6);
  QmAwbGetOISCaptureGain(&g, &ois);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const int width = 1 + in.Byte() % kMaxWidth;
  const int height = 1 + in.Byte() % kMaxHeight;
  const uint8_t flags = in.Byte();
  AwbGain adjust{0x10000 + static_cast<int16_t>(in.Word()) * 4, 0x10000, 0x10000 - static_cast<int16_t>(in.Word()) * 4};
  Check(QmAwbCreate(gWork, sizeof(gWork), &adjust, nullptr) == 1);
  if (flags & 1) QmAwbSetDebugInfo(gCodes, &gDebug);
  AwbStatistics stats{};
  stats.width = width;
  stats.height = height;
  stats.firstColumn = static_cast<int8_t>(in.Byte());
  stats.firstRow = static_cast<int8_t>(in.Byte());
  stats.lastColumn = in.Byte();
  stats.lastRow = in.Byte();
  stats.blocks = AwbAddressOf(gBlocks);
  // Blocks: either raw words or small values around a grey, so both extremes and
  // ordinary scenes are reached.
  for (int i = 0; i < width * height; ++i) {
    if (flags & 2) {
      gBlocks[i] = AwbBlockStat{in.Word(), in.Word(), in.Word(), 0};
    } else {
      const int32_t base = 16 + in.Byte() * 4;
      gBlocks[i] = AwbBlockStat{(base + static_cast<int8_t>(in.Byte())) * 65536, base * 65536,
                                (base + static_cast<int8_t>(in.Byte())) * 65536, 0};
    }
  }
  const int frames = 1 + (flags >> 4);
  for (int f = 0; f < frames; ++f) RunFrame(&in, &stats);
  return 0;
}
