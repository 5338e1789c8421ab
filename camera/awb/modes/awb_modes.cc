// Mode entry points of the camera stack and the result getters.
#include "awb_modes.h"

#include "awb_exposure.h"
#include "awb_lpf.h"
#include "awb_manual.h"
#include "awb_stats.h"
#include "awb_status.h"
#include "q16_arith.h"

namespace {

struct FilterFlags {
  int liveViewGain, liveViewBv, movieGain, movieBv;
};

FilterFlags gFlags;
const AwbLpfParam* gLiveViewParam;
const AwbLpfParam* gMovieParam;

// Live view and movie differ only in their flags, parameters and whether the
// unsmoothed gain is kept.
struct SmoothedMode {
  int* gainFlag;
  int* bvFlag;
  int* otherGainFlag;
  const AwbLpfParam* param;
  int32_t captureMode;
  bool keepsUnsmoothed;
};

int RunSmoothed(const SmoothedMode& m) {
  *m.otherGainFlag = 1;
  QmAwbStatusSetCapture(m.captureMode);
  const int32_t bv0 = QmAwbExposureGetBV();
  if (*m.bvFlag) {
    QmAwbLPFInitializeBv(m.param, bv0);
    *m.bvFlag = 0;
  }
  QmAwbAutoLiveview();
  AwbGain g;
  QmAwbStatusGetWBGain(&g);
  if (m.keepsUnsmoothed) QmAwbStatusSetLiveViewWBGainBeforeLPF(&g);
  if (*m.gainFlag) {
    QmAwbLPFInitializeGain(m.param, &g);
    *m.gainFlag = 0;
  }
  QmAwbLPFCalculate(&g);
  QmAwbStatusSetWBGain(&g);
  QmAwbExposureSetLiveViewBV(bv0);
  QmAwbExposureSetLiveViewDeltaBV(QmAwbExposureGetDeltaBV());
  QmAwbStatusSetLiveViewWBGain(&g);
  return 1;
}

// The call order is the camera stack's duty, but a frame asked for before any
// statistics were handed over is refused, with nothing changed, rather than
// read through a null descriptor.
bool HasFrame() { return AwbStatsDescriptor() != nullptr; }

}  // namespace

void AwbModesArmFilters() { gFlags = FilterFlags{1, 1, 1, 1}; }

void AwbModesSetFilterParams(const AwbLpfParam* liveView, const AwbLpfParam* movie) {
  gLiveViewParam = liveView;
  gMovieParam = movie;
}

AWB_API int QmAwbMainLiveView(void) {
  if (!HasFrame()) return 0;
  return RunSmoothed(SmoothedMode{&gFlags.liveViewGain, &gFlags.liveViewBv, &gFlags.movieGain,
                                  gLiveViewParam, kAwbCaptureLiveView, true});
}

AWB_API int QmAwbMainMovie(void) {
  if (!HasFrame()) return 0;
  return RunSmoothed(SmoothedMode{&gFlags.movieGain, &gFlags.movieBv, &gFlags.liveViewGain,
                                  gMovieParam, kAwbCaptureMovie, false});
}

AWB_API int QmAwbMainCapture(void) {
  if (!HasFrame()) return 0;
  gFlags.liveViewGain = 1;
  gFlags.movieGain = 1;
  QmAwbStatusSetCapture(kAwbCaptureStill);
  return QmAwbAutoCapture();
}

AWB_API int QmAwbMainManual(void) {
  gFlags.liveViewGain = 1;
  gFlags.movieGain = 1;
  return QmAwbManualWB();
}

AWB_API int QmAwbMainCustom(void) {
  if (!HasFrame()) return 0;
  return QmAwbStatsCalculateCustom();
}

AWB_API int QmAwbMainOrderColerTemp(void) { return 0; }

AWB_API int QmAwbGetWbGain(AwbGain* out) { return QmAwbStatusGetWBGain(out); }

AWB_API int QmAwbGetWbGainBeforeLPF(AwbGain* out) {
  return QmAwbStatusGetLiveViewWBGainBeforeLPF(out);
}

AWB_API int QmAwbGetColorTemp(int32_t* out) { return QmAwbStatusGetColorTemp(out); }

AWB_API int32_t QmAwbGetTotalAverageLum(void) { return QmAwbStatusGetTotalAverageLum(); }

AWB_API int QmAwbSetCustom(const AwbGain* gain, int32_t slot) {
  return QmAwbSetCustomGain(gain, slot);
}
