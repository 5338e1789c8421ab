// Loading the white-balance and colour-matrix libraries by path, as the camera stack does.
#include "camera_libs.h"

#include <dlfcn.h>
#include <stdio.h>

namespace awbsim {
namespace {

// State of one library load. The first failure writes its message to error and clears ok; after
// that Bind() only nulls its slots, so the message names the first missing symbol and dlsym() is
// not called on a null handle.
struct Loader {
  void* handle;
  const char* path;
  char* error;
  size_t size;
  bool ok;

  template <typename Fn>
  void Bind(Fn* slot, const char* name) {
    *slot = ok ? reinterpret_cast<Fn>(dlsym(handle, name)) : nullptr;
    if (ok && *slot == nullptr) {
      snprintf(error, size, "%s: no symbol %s", path, name);
      ok = false;
    }
  }

  // An entry point the caller can do without: null when absent.
  template <typename Fn>
  void BindOptional(Fn* slot, const char* name) {
    *slot = ok ? reinterpret_cast<Fn>(dlsym(handle, name)) : nullptr;
  }
};

Loader Open(const char* path, char* error, size_t size) {
  // RTLD_NOW makes a library with unresolved functions fail here and not at a later call;
  // RTLD_LOCAL keeps its symbols out of the lookup for libraries loaded afterwards.
  Loader l{dlopen(path, RTLD_NOW | RTLD_LOCAL), path, error, size, true};
  if (l.handle == nullptr) {
    // dlerror() clears its message when read, so it is called once and kept.
    const char* why = dlerror();
    snprintf(error, size, "cannot load %s: %s", path, why != nullptr ? why : "unknown error");
    l.ok = false;
  }
  return l;
}

}  // namespace

// All or nothing: a library with seven of the eight entry points counts as having no flash path.
bool HasFlashPath(const AwbLibrary& lib) {
  return lib.setAeInfoNoFlash && lib.setAeInfoPreFlash && lib.setBlocksNoFlash &&
         lib.setBlocksPreFlash && lib.setGainNoFlash && lib.setCcmNoFlash && lib.getFlashGain &&
         lib.getFlashCcm;
}

bool OpenAwbLibrary(const char* path, AwbLibrary* lib, char* error, size_t size) {
  Loader l = Open(path, error, size);
  lib->handle = l.handle;
  l.Bind(&lib->create, "QmAwbCreate");
  l.Bind(&lib->setAeInfo, "QmAwbSetAeInfo");
  l.Bind(&lib->setStatistics, "QmAwbSetStatistics");
  l.Bind(&lib->mainLiveView, "QmAwbMainLiveView");
  l.Bind(&lib->mainCapture, "QmAwbMainCapture");
  l.Bind(&lib->getWbGain, "QmAwbGetWbGain");
  l.Bind(&lib->getColorTemp, "QmAwbGetColorTemp");
  l.Bind(&lib->setDebugInfo, "QmAwbSetDebugInfo");
  // A missing symbol from here on leaves ok as it is, so true may be returned with these slots
  // null; check HasFlashPath() before calling them.
  l.BindOptional(&lib->setAeInfoNoFlash, "VTX_QmAwbSetAeInfo_for_NoFlash");
  l.BindOptional(&lib->setAeInfoPreFlash, "VTX_QmAwbSetAeInfo_for_PreFlash");
  l.BindOptional(&lib->setBlocksNoFlash, "VTX_QmAwbSetBlockUnit_NoFlash");
  l.BindOptional(&lib->setBlocksPreFlash, "VTX_QmAwbSetBlockUnit_PreFlash");
  l.BindOptional(&lib->setGainNoFlash, "VTX_QmAwbSetAwbGain_NoFlash");
  l.BindOptional(&lib->setCcmNoFlash, "VTX_QmAwbSetCCM_NoFlash");
  l.BindOptional(&lib->getFlashGain, "VTX_Get_Flash_AWB_Gain");
  l.BindOptional(&lib->getFlashCcm, "VTX_Get_Flash_CCM");
  return l.ok;
}

bool OpenAccmLibrary(const char* path, AccmLibrary* lib, char* error, size_t size) {
  Loader l = Open(path, error, size);
  lib->handle = l.handle;
  l.Bind(&lib->create, "QmAccmCreate");
  l.Bind(&lib->setInputAll, "QmAccmSetInputAll");
  l.Bind(&lib->calcCcm, "QmAccmCalcCCM");
  return l.ok;
}

}  // namespace awbsim
