// Corrections of the mixed gain: gain limit, low-temperature limit, low-BV, colour-temperature and preferred colour.
#ifndef CAMERA_AWB_AWB_GAIN_CORRECTION_H
#define CAMERA_AWB_AWB_GAIN_CORRECTION_H

#include <stdint.h>

#include "awb_design_data.h"
#include "awb_export.h"
#include "q16_types.h"

// A line A*x + B*y + C = 0 through two (R, B) gain points.
struct AwbLine {
  int32_t a;
  int32_t b;
  int32_t c;
};

AWB_API int QmAwbGainLimitInitialize(const AwbGainLimitParam* param);
AWB_API int32_t QmAwbGainLimitCalcLineCoeff(int32_t position);
AWB_API int QmAwbGainLimitControl(AwbGain* gain, int32_t position);
AWB_API int QmAwbGainLimitLine(AwbLine* out, const AwbPoint* a, const AwbPoint* b);
AWB_API int QmAwbGainLimitCross(const AwbLine* l1, const AwbPoint* m, const AwbPoint* g,
                                const AwbLine* l2, const AwbPoint* va, const AwbPoint* vb,
                                AwbPoint* out);
AWB_API int QmAwbGainLimitInBox(const AwbPoint* x, const AwbPoint* a, const AwbPoint* b);
AWB_API int QmAwbLowTempGainControl(AwbGain* gain, int32_t type);
AWB_API int QmAwbLowBVGainControlInitialize(const AwbLowBvParam* param);
AWB_API int QmAwbLowBVGainControlCalculate(AwbGain* gain);
AWB_API int QmAwbGainControlbyColorTemp(AwbGain* gain);
AWB_API int QmAwbPreferColorGainControl(AwbGain* gain);

#endif
