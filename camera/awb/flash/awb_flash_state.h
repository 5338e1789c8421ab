// State of the flash path: ambient and pre-flash inputs, last results, shot-to-shot history.
#ifndef CAMERA_AWB_AWB_FLASH_STATE_H
#define CAMERA_AWB_AWB_FLASH_STATE_H

#include <stdint.h>

#include "awb_records.h"
#include "awb_statistics.h"
#include "awb_tables.h"
#include "q16_matrix.h"
#include "q16_types.h"

// The flash statistics are a 16 x 16 grid.
constexpr int kAwbFlashBlocks = 256;
constexpr int kAwbFlashSide = 16;
constexpr int kAwbFlashZones = 10;

struct AwbFlashState {
  int16_t width;
  int16_t height;
  const AwbStatistics* statistics;
  const AwbFlashDesignData* design;
  AwbGain previousGain;
  int16_t zoneHistory[kAwbFlashZones];
  int32_t noFlashBv;
  const AwbAeInfo* preFlashAe;
  int32_t noFlashBlocks[kAwbFlashBlocks][3];
  const AwbBlockStat* preFlashBlocks;
  AwbGain noFlashGain;
  uint32_t aeTarget;
  int32_t noFlashMatrix[q16::kMatrixSize];
  int32_t flashMatrix[q16::kMatrixSize];
  int32_t blockCodes[kAwbFlashBlocks];
  int32_t previousCentreRatio;
  uint32_t centreSum[3];
};

AwbFlashState& AwbFlash();

// The pre-flash exposure record's words the flash path reads.
constexpr int kAeBv = 3;
constexpr int kAeTarget = 8;
constexpr int kAeDeltaBv = 9;
constexpr int kAeWord10 = 10;
constexpr int kAeWord11 = 11;
constexpr int kAeWord12 = 12;

// Whether the weight, colour and matrix steps have what they read: the
// pre-flash exposure record and the flash table.
bool AwbFlashHasInputs(const AwbFlashState& st);

// Blocks of the no-flash grid that fit the kept copy.
int AwbFlashGridBlocks();

// |a - b| of two BV values (Q16 EV).
int32_t AwbFlashBvDistance(int32_t a, int32_t b);

#endif
