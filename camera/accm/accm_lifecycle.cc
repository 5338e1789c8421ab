// Creation, seed-table selection, version and table getters of the colour-matrix library.
#include "accm_api.h"
#include "accm_identity.h"
#include "accm_state.h"
#include "q16_arith.h"

AccmWorkData* gpstAccmWorkData = nullptr;
const AccmSeedTable* gstAccmSeedTbl = nullptr;

extern "C" {

int QmAccmCreate(void* work, unsigned size, int movie) {
  if (work == nullptr || size < kAccmWorkDataSize) return 0;
  gpstAccmWorkData = static_cast<AccmWorkData*>(work);
  gpstAccmWorkData->chromaGain = q16::kOne;
  // A whole matrix from the start, so that a frame whose interpolated matrix
  // cannot be inverted always has a previous CCM to keep.
  QmAccmCopy3x3(gpstAccmWorkData->ccm, kIdentity);
  QmAccmInitialize(movie != 0 ? &gstAccmSeedTableMovie : &gstAccmSeedTable);
  return 1;
}

int QmAccmInitialize(const AccmSeedTable* table) {
  gstAccmSeedTbl = table;
  return table != nullptr ? 1 : 0;
}

int QmAccmVersion(void) { return 0x0200; }

const AccmSeedTable* GetQmAccmParameter(void) { return &gstAccmSeedTable; }

const AccmSeedTable* GetQmAccmMovieParameter(void) { return &gstAccmSeedTableMovie; }

}  // extern "C"
