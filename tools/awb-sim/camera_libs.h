// The camera libraries as the camera stack loads them: dlopen and the entry points it calls.
#ifndef TOOLS_AWB_SIM_CAMERA_LIBS_H
#define TOOLS_AWB_SIM_CAMERA_LIBS_H

#include <stddef.h>

#include "accm_api.h"
#include "awb_flash.h"
#include "awb_lifecycle.h"
#include "awb_modes.h"

namespace awbsim {

struct AwbLibrary {
  void* handle;
  decltype(&QmAwbCreate) create;
  decltype(&QmAwbSetAeInfo) setAeInfo;
  decltype(&QmAwbSetStatistics) setStatistics;
  decltype(&QmAwbMainLiveView) mainLiveView;
  decltype(&QmAwbMainCapture) mainCapture;
  decltype(&QmAwbGetWbGain) getWbGain;
  decltype(&QmAwbGetColorTemp) getColorTemp;
  decltype(&QmAwbSetDebugInfo) setDebugInfo;
  // The flash path; all null when the library has none.
  decltype(&VTX_QmAwbSetAeInfo_for_NoFlash) setAeInfoNoFlash;
  decltype(&VTX_QmAwbSetAeInfo_for_PreFlash) setAeInfoPreFlash;
  decltype(&VTX_QmAwbSetBlockUnit_NoFlash) setBlocksNoFlash;
  decltype(&VTX_QmAwbSetBlockUnit_PreFlash) setBlocksPreFlash;
  decltype(&VTX_QmAwbSetAwbGain_NoFlash) setGainNoFlash;
  decltype(&VTX_QmAwbSetCCM_NoFlash) setCcmNoFlash;
  decltype(&VTX_Get_Flash_AWB_Gain) getFlashGain;
  decltype(&VTX_Get_Flash_CCM) getFlashCcm;
};

struct AccmLibrary {
  void* handle;
  decltype(&QmAccmCreate) create;
  decltype(&QmAccmSetInputAll) setInputAll;
  decltype(&QmAccmCalcCCM) calcCcm;
};

// Each returns false with a message in error (always terminated) when the
// library or one of its entry points is missing.
bool OpenAwbLibrary(const char* path, AwbLibrary* lib, char* error, size_t size);
bool OpenAccmLibrary(const char* path, AccmLibrary* lib, char* error, size_t size);
bool HasFlashPath(const AwbLibrary& lib);

}  // namespace awbsim

#endif
