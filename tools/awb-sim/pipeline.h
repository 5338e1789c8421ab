// The camera stack's per-frame loop: statistics -> white balance -> colour matrix.
#ifndef TOOLS_AWB_SIM_PIPELINE_H
#define TOOLS_AWB_SIM_PIPELINE_H

#include "camera_libs.h"
#include "frame.h"

namespace awbsim {

struct FrameResult {
  AwbGain gain;
  int32_t kelvin;
  int32_t ccm[9];
};

enum class AwbMode { kLiveView, kCapture };

// Creates both libraries afresh, then runs `frames` frames of the same scene
// and light; the result is that of the last frame. False when a create fails.
bool RunPipeline(const AwbLibrary& awb, const AccmLibrary& accm, const Frame& frame, int frames,
                 AwbMode mode, FrameResult* result);

// A flash still: `frames` live-view frames of the ambient scene, then the
// no-flash and pre-flash inputs and the flash computation on the flash frame
// (which must stay in place: the library keeps its address from creation).
bool RunFlashCapture(const AwbLibrary& awb, const AccmLibrary& accm, const Frame& ambient,
                     const Frame& flash, int frames, FrameResult* result);

}  // namespace awbsim

#endif
