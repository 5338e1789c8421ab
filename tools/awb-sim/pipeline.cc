// Calling the camera libraries frame by frame in the camera stack's order.
#include "pipeline.h"

namespace awbsim {
namespace {

// The libraries keep these addresses for their whole life.
alignas(8) unsigned char gAwbWork[1024];
alignas(8) unsigned char gAccmWork[128];
// A copy of the flash frame's header, whose block address still refers to that frame's own blocks.
AwbStatistics gFlashStatistics;
// The flash computation reads the block codes of its capture run from here.
int32_t gBlockCodes[kGrid * kGrid];
AwbStatusDebugInfo gStatusDebug;

// Creates both libraries again in the same work memory, with neutral adjustment gains (0x10000 is
// 1.0). Each create reports success as 1. In a plain run the frame itself takes the flash frame's
// place.
bool CreateLibraries(const AwbLibrary& awb, const AccmLibrary& accm, const Frame& flashFrame) {
  const AwbGain adjust = {0x10000, 0x10000, 0x10000};
  gFlashStatistics = flashFrame.statistics;
  if (awb.create(gAwbWork, sizeof gAwbWork, &adjust, &gFlashStatistics) != 1) return false;
  return accm.create(gAccmWork, sizeof gAccmWork, 0) == 1;
}

// Inputs go in before the main call and results are read after it. The matrix library then takes
// the gain just computed, so it has to run last.
void RunFrame(const AwbLibrary& awb, const AccmLibrary& accm, const Frame& frame, AwbMode mode,
              FrameResult* r) {
  awb.setAeInfo(&frame.ae);
  awb.setStatistics(&frame.statistics);
  if (mode == AwbMode::kCapture) {
    awb.mainCapture();
  } else {
    awb.mainLiveView();
  }
  awb.getWbGain(&r->gain);
  awb.getColorTemp(&r->kelvin);
  accm.setInputAll(&r->gain, AeWord(frame, 0), AeWord(frame, 1), AeWord(frame, 2), AeWord(frame, 3),
                   0x10000);
  accm.calcCcm(r->ccm);
}

}  // namespace

bool RunPipeline(const AwbLibrary& awb, const AccmLibrary& accm, const Frame& frame, int frames,
                 AwbMode mode, FrameResult* result) {
  if (!CreateLibraries(awb, accm, frame)) return false;
  // The result is overwritten on each pass, and with a count below 1 it would stay unset.
  for (int i = 0; i < frames; ++i) RunFrame(awb, accm, frame, mode, result);
  return true;
}

bool RunFlashCapture(const AwbLibrary& awb, const AccmLibrary& accm, const Frame& ambient,
                     const Frame& flash, int frames, FrameResult* result) {
  if (!HasFlashPath(awb) || !CreateLibraries(awb, accm, flash)) return false;
  awb.setDebugInfo(gBlockCodes, &gStatusDebug);
  FrameResult live;
  // The live-view frames supply the ambient gain and matrix that the flash computation takes as
  // its no-flash inputs.
  for (int i = 0; i < frames; ++i) RunFrame(awb, accm, ambient, AwbMode::kLiveView, &live);
  awb.setAeInfoNoFlash(&ambient.ae);
  awb.setBlocksNoFlash(ambient.blocks);
  awb.setGainNoFlash(&live.gain);
  awb.setCcmNoFlash(live.ccm);
  awb.setAeInfoPreFlash(&flash.ae);
  awb.setBlocksPreFlash(flash.blocks);
  // Read only after both the no-flash and pre-flash inputs are set.
  awb.getFlashGain(&result->gain);
  awb.getFlashCcm(result->ccm);
  awb.getColorTemp(&result->kelvin);
  return true;
}

}  // namespace awbsim
