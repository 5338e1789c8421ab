// Block division: bright, middle and dark bands by luminance, and the groups each block counts for.
#include "awb_division.h"

#include "awb_class_totals.h"
#include "awb_degree.h"
#include "awb_division_frame.h"
#include "awb_preset_gain.h"
#include "awb_status.h"
#include "awb_zone.h"
#include "q16_arith.h"
#include "q16_sqrt.h"

namespace {

struct Block {
  AwbScaledBlock s;
  int32_t zone, degree;
  int32_t chroma;  // distance from neutral; only chromatic blocks use it
};

int32_t ChromaOf(const AwbColor& c) {
  const uint32_t c0 = static_cast<uint32_t>(c.c0);
  const uint32_t c1 = static_cast<uint32_t>(c.c1);
  return static_cast<int32_t>(q16::ISqrt(c0 * c0 + c1 * c1));
}

// The integer lookup in the two-point table ((x0, y0), (x1, y1)).
int32_t Across(int32_t v, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  if (v <= x0) return y0;
  if (v > x1) return y1;
  const int32_t num = q16::WrapMul(q16::WrapSub(v, x0), q16::WrapSub(y1, y0));
  return q16::WrapAdd(y0, q16::WrapDiv(num, q16::WrapSub(x1, x0)));
}

int32_t SkyRatio(const AwbDivisionFrame& f, const Block& k) {
  const int32_t y = k.s.color.c2;
  if (!(f.skyLow < y && y < f.skyHigh) || !(k.s.pb > k.s.pr)) return 0;
  return q16::Mul(q16::WrapSub(q16::Div(k.s.pb, k.s.pr), q16::kOne), f.sky3);
}

// The green ratio goes, twice, to group 7's or group 10's ratio sum; the
// block's own ratios stay as they are.
void GreenRatio(const AwbDivisionFrame& f, const Block& k, const AwbBlockClass& c,
                AwbClassTotals* t) {
  const int32_t y = k.s.color.c2;
  if (!(f.greenLow < y && y < f.greenHigh)) return;
  const int32_t g = k.s.rgb[1];
  if (!(g > k.s.pr && g > k.s.pb)) return;
  const int32_t v = q16::Mul(q16::WrapSub(q16::Div(g, k.s.pb), q16::kOne), c.greenStrength);
  t->greenRatio[c.greenSlot] += 2u * static_cast<uint32_t>(v);
  t->greenCount[c.greenSlot] += v != 0 ? 2 : 0;
}

// The conversion of a dark-band block to group 4, or of a middle-band block to
// group 5, with its ratio ramping from 0 at the first luminance to 1.0 at the second.
bool Converts(const AwbDivisionFrame& f, const Block& k, int32_t band, int32_t chroma,
              int32_t* ratio) {
  const int32_t y = k.s.color.c2;
  const bool dark = band == kAwbBandDark;
  const int32_t y0 = dark ? f.yd1 : f.ym1, y1 = dark ? f.yd2 : f.ym2;
  if (!(y > y0) || !(dark || chroma > f.cm)) return false;
  *ratio = f.wholeRatio ? q16::kOne : Across(y, y0, y1, 0, q16::kOne);
  return true;
}

// A block of a class that ratio steps apply to: the sky or the green ratio,
// or a conversion into the class's converted twin.
int32_t CountWithRatios(const AwbDivisionFrame& f, const Block& k, int32_t band, int32_t chroma,
                        AwbClassTotals* t) {
  const AwbBlockClass& c = f.classes[AwbPlainClassIndex(band, k.zone)];
  int32_t ratio = 0;
  if (c.sky) ratio = SkyRatio(f, k);
  if (c.green) GreenRatio(f, k, c, t);
  const bool converted = c.convert && Converts(f, k, band, chroma, &ratio);
  AwbClassAdd(&t->classes[AwbClassIndex(band, k.zone, converted)], k.s.rgb, ratio);
  return (converted ? AwbConvertedClass(c, band).code : c.code) | band;
}

// The block counted in one band of its zone; returns the code bits of the band.
int32_t CountIn(const AwbDivisionFrame& f, const Block& k, int32_t band, int32_t chroma,
                AwbClassTotals* t) {
  const AwbBlockClass& c = f.classes[AwbPlainClassIndex(band, k.zone)];
  if (c.anyStep) return CountWithRatios(f, k, band, chroma, t);
  AwbClassAdd(&t->classes[AwbClassIndex(band, k.zone, false)], k.s.rgb, 0);
  return c.code | band;
}

struct Thresholds {
  int32_t hi, lo;
};

// Luminance thresholds of a chromatic block: they grow with its chroma and move
// across the sector from this zone's values to the next zone's (the integer
// lookup in a two-point table for each, sharing the search).
Thresholds ThresholdsOf(const AwbDivisionFrame& f, const Block& k, int32_t chroma) {
  const int32_t z = k.zone;
  int32_t d = k.degree;
  int32_t mn = f.sector[z][0];
  const int32_t mx = f.sector[z][1];
  const q16::Divisor* span = &f.span[z];
  if (z == 8) {
    if (d > 180) {
      d -= 360;
      mn = q16::WrapSub(mn, 360);
      span = &f.unwrappedSpan8;
    } else if (d < mx) {
      mn = q16::WrapSub(mn, 360);
      span = &f.unwrappedSpan8;
    }
  }
  const auto scaled = [chroma](int32_t v) { return q16::WrapMul(v, chroma) >> 7; };
  if (d <= mn) return Thresholds{scaled(f.high[z]), scaled(f.low[z])};
  if (d > mx) return Thresholds{scaled(f.high[z + 1]), scaled(f.low[z + 1])};
  const int32_t into = q16::WrapSub(d, mn);
  // The width is positive here unless the bounds are a wrapped-around pair.
  const auto across = [span, into](int32_t y0, int32_t y1) {
    const int32_t num = q16::WrapMul(into, q16::WrapSub(y1, y0));
    const int32_t step = span->d > 0 ? q16::DivideBy(num, *span) : q16::WrapDiv(num, span->d);
    return q16::WrapAdd(y0, step);
  };
  return Thresholds{across(scaled(f.high[z]), scaled(f.high[z + 1])),
                    across(scaled(f.low[z]), scaled(f.low[z + 1]))};
}

int32_t DivideAchromatic(const AwbDivisionFrame& f, const Block& k, AwbClassTotals* t) {
  const int32_t y = k.s.color.c2;
  const int32_t band = y > f.high[kAwbAchromaticZone]  ? kAwbBandBright
                       : y < f.low[kAwbAchromaticZone] ? kAwbBandDark
                                                       : kAwbBandMiddle;
  return CountIn(f, k, band, 0, t) | (kAwbAchromaticZone << 4);
}

int32_t DivideChromatic(const AwbDivisionFrame& f, const Block& k, AwbClassTotals* t) {
  const int32_t chroma = k.chroma;
  const Thresholds th = ThresholdsOf(f, k, chroma);
  const int32_t y = k.s.color.c2;
  int32_t code = 0;
  if (y > th.hi) {
    code = CountIn(f, k, kAwbBandBright, chroma, t);
  } else if (y < th.lo) {
    code = CountIn(f, k, kAwbBandDark, chroma, t);
  }
  // A block inside the margins next to a band boundary counts for the middle band too.
  const int32_t upper = f.margin[k.zone][0], lower = f.margin[k.zone][1];
  if (y >= q16::Mul(th.lo, lower) && y <= q16::Mul(th.hi, upper))
    code = CountIn(f, k, kAwbBandMiddle, chroma, t);
  return code | (k.zone << 4);
}

int32_t Divide(const AwbDivisionFrame& f, const Block& k, AwbClassTotals* t) {
  return k.zone == kAwbAchromaticZone ? DivideAchromatic(f, k, t) : DivideChromatic(f, k, t);
}

void AddToStatus(const AwbDivisionFrame& f, const AwbClassTotals& t) {
  AwbGroupTotals groups{};
  AwbClassTotalsToGroups(f, t, &groups);
  AwbStatusAddTotals(groups);
}

// The colour, zone and chroma of a block: the long-latency steps (a division
// and a square root), which depend on nothing but the block itself.
Block Classified(const AwbBlockStat& b, const AwbGain& preset, const AwbZoneFrame& zones) {
  Block k;
  k.s = AwbScaleBlock(b.r >> 16, b.g >> 16, b.b >> 16, preset);  // integer parts of Q16 values
  // The division of a block in the box needs neither its degree nor its chroma.
  if (AwbInBox(zones, k.s.color)) {
    k.zone = kAwbAchromaticZone;
    k.degree = 0;
    k.chroma = 0;
  } else {
    k.degree = AwbDegree(k.s.color.c1, k.s.color.c0);
    k.zone = AwbZoneAt(zones, k.degree);
    k.chroma = ChromaOf(k.s.color);
  }
  return k;
}

// Blocks are classified a run at a time before any is counted, so that the
// divisions and square roots of neighbouring blocks overlap instead of each
// waiting on the previous block's counting.
constexpr int kRunLength = 32;

struct Run {
  Block blocks[kRunLength];
  int n;
};

void CountRun(const AwbDivisionFrame& f, const Run& run, int32_t** codes, uint32_t* sum,
              AwbClassTotals* t) {
  for (int i = 0; i < run.n; ++i) {
    const Block& k = run.blocks[i];
    for (int c = 0; c < 3; ++c) sum[c] += static_cast<uint32_t>(k.s.rgb[c]);
    const int32_t code = Divide(f, k, t);
    if (*codes != nullptr) *(*codes)++ = code;
  }
}

}  // namespace

// Everything inlined into the loop: the blocks are many and the steps small.
__attribute__((flatten)) void AwbDivideBlocks(const AwbScanPass& pass) {
  AwbDivisionFrame f;
  AwbDivisionFrameOf(&f);
  const AwbZoneFrame zones = AwbZoneFrameOf();
  AwbClassTotals t{};
  int32_t* codes = pass.codes;
  uint32_t sum[3] = {0, 0, 0};
  Run run;
  run.n = 0;
  AwbColor last{};
  int32_t lastZone = 0;
  bool any = false;
  const auto count = [&]() {
    CountRun(f, run, &codes, sum, &t);
    last = run.blocks[run.n - 1].s.color;
    lastZone = run.blocks[run.n - 1].zone;
    run.n = 0;
    any = true;
  };
  for (uint32_t row = pass.firstRow; row <= pass.lastRow; row += pass.step) {
    const AwbBlockStat* line = pass.blocks + row * pass.stride;
    for (uint32_t col = pass.firstColumn; col <= pass.lastColumn; col += pass.step) {
      run.blocks[run.n++] = Classified(line[col], pass.preset, zones);
      if (run.n == kRunLength) count();
    }
  }
  if (run.n > 0) count();
  if (pass.sums != nullptr)
    for (int c = 0; c < 3; ++c) pass.sums[c] += sum[c];
  if (any) AwbZoneSetLast(AwbDegree(last.c1, last.c0), lastZone);
  AddToStatus(f, t);
}

AWB_API int32_t QmAwbDivisionCalculate(const AwbColor* color, int32_t r, int32_t g, int32_t b) {
  AwbGain preset;
  QmAwbPGainGetPresetGain(&preset);
  Block k{AwbScaleBlock(r, g, b, preset), QmAwbZoneGetNumber(), QmAwbZoneGetDegree(), 0};
  k.s.color = *color;  // the caller's triple, as given
  k.chroma = ChromaOf(k.s.color);
  AwbDivisionFrame f;
  AwbDivisionFrameOf(&f);
  AwbClassTotals t{};
  const int32_t code = Divide(f, k, &t);
  AddToStatus(f, t);
  return code;
}

AWB_API int32_t QmAwbDivisionAssignBlock(const int32_t* rgb, const int32_t* groups,
                                         const int32_t* ratios) {
  AwbStatusAssignBlock(rgb, groups[1], ratios[1], groups[2], ratios[2]);
  return (groups[0] << 16) | (groups[1] << 12) | (groups[2] << 8);
}
