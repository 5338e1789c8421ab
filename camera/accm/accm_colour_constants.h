// Constant matrices of the chroma step: RGB <-> YCbCr (BT.601) and the identity.
#ifndef CAMERA_ACCM_ACCM_COLOUR_CONSTANTS_H
#define CAMERA_ACCM_ACCM_COLOUR_CONSTANTS_H

#include <stdint.h>

// Luma row, then the chroma rows' first two elements; each chroma row's third
// element is minus the sum of its first two, so grey has no chroma.
constexpr int32_t kLumaRow[3] = {19595, 38469, 7471};
constexpr int32_t kChromaRows[2][2] = {{-11075, -21692}, {32768, -27459}};

constexpr int32_t kYCbCrToRgb[9] = {65536, -60,    91860,   //
                                    65536, -22524, -46803,  //
                                    65536, 116140, 64};

constexpr int32_t kIdentity[9] = {65536, 0, 0, 0, 65536, 0, 0, 0, 65536};

#endif
