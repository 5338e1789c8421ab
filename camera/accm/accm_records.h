// Work data and seed table layouts of the colour-matrix library (32-bit words).
#ifndef CAMERA_ACCM_ACCM_RECORDS_H
#define CAMERA_ACCM_ACCM_RECORDS_H

#include <stddef.h>
#include <stdint.h>

// The caller's block handed to QmAccmCreate; the library keeps its address.
struct AccmWorkData {
  int32_t inverseGain[3];  // G/R, 1.0, G/B of the white-balance gain (Q16)
  int32_t av;
  int32_t tv;
  int32_t sv;
  int32_t bv;          // Q16 EV
  int32_t chromaGain;  // Q16, 1.0 leaves saturation unchanged
  int32_t ccm[9];      // the current colour correction matrix
  int32_t unused[2];
};

constexpr unsigned kAccmWorkDataSize = 76;
static_assert(sizeof(AccmWorkData) == kAccmWorkDataSize, "work data is 76 bytes");
static_assert(offsetof(AccmWorkData, av) == 12, "AE values follow the gains");
static_assert(offsetof(AccmWorkData, chromaGain) == 28, "chroma gain at 28");
static_assert(offsetof(AccmWorkData, ccm) == 32, "CCM at 32");

// One colour-axis point of a seed table with its dim and bright inverse matrices.
struct AccmSeedEntry {
  int32_t axis;    // colour-axis point, rising from entry to entry (Q16)
  int32_t bvLow;   // at or below: the dim matrix alone (Q16 EV)
  int32_t bvHigh;  // above: the bright matrix alone
  int32_t dim[9];
  int32_t bright[9];
};

constexpr int kAccmSeedEntries = 8;

struct AccmSeedTable {
  int32_t count;           // entries in use; read as at most kAccmSeedEntries
  int32_t referenceGain[3];  // inverse gains R, G, B of the reference light (G unused)
  AccmSeedEntry entry[kAccmSeedEntries];
};

static_assert(sizeof(AccmSeedEntry) == 84, "a seed entry is 21 words");
static_assert(sizeof(AccmSeedTable) == 688, "a seed table is 688 bytes");

#endif
