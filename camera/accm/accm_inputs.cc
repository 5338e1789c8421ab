// Per-frame inputs of the colour-matrix library and the CCM accessors.
#include "accm_api.h"
#include "accm_state.h"

extern "C" {

// Stores a frame's inputs in the work data registered by QmAccmCreate, the white-balance gain as
// reciprocals divided by green's, from which the interpolation takes its colour axis as red minus
// blue, and copies the CCM in and out.
int QmAccmSetWBGain(const AwbGain* gain) {
  gpstAccmWorkData->inverseGain[0] = QmAccmFixInv(gain->r);
  gpstAccmWorkData->inverseGain[1] = QmAccmFixInv(gain->g);
  gpstAccmWorkData->inverseGain[2] = QmAccmFixInv(gain->b);
  QmAccmG1Normalize(gpstAccmWorkData);
  return 1;
}

int QmAccmG1Normalize(AccmWorkData* work) {
  const int32_t g = work->inverseGain[1];
  work->inverseGain[0] = QmAccmFixDiv(work->inverseGain[0], g);
  work->inverseGain[2] = QmAccmFixDiv(work->inverseGain[2], g);
  work->inverseGain[1] = QmAccmFixDiv(g, g);
  return 1;
}

int QmAccmSetAeInfo(int32_t av, int32_t tv, int32_t sv, int32_t bv) {
  gpstAccmWorkData->av = av;
  gpstAccmWorkData->tv = tv;
  gpstAccmWorkData->sv = sv;
  gpstAccmWorkData->bv = bv;
  return 1;
}

int QmAccmSetChromaGain(int32_t gain) {
  gpstAccmWorkData->chromaGain = gain;
  return 1;
}

int QmAccmSetInputAll(const AwbGain* gain, int32_t av, int32_t tv, int32_t sv, int32_t bv,
                      int32_t chromaGain) {
  QmAccmSetWBGain(gain);
  QmAccmSetAeInfo(av, tv, sv, bv);
  QmAccmSetChromaGain(chromaGain);
  return 1;
}

int QmAccmSetCCM(const int32_t* matrix) { return QmAccmCopy3x3(gpstAccmWorkData->ccm, matrix); }

int QmAccmGetCCM(int32_t* matrix) { return QmAccmCopy3x3(matrix, gpstAccmWorkData->ccm); }

}  // extern "C"
