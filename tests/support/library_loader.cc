/*
 * Loads shared libraries through a mutex-guarded table keyed by the path string, so a library is
 * opened once, while a failed open stays null and is tried again on the next call.
 */
#include "library_loader.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace vtx_test {

void* LoadLibrary(const char* path, std::string* why) {
  static std::mutex lock;
  static std::map<std::string, void*> opened;
  std::lock_guard<std::mutex> hold(lock);
  void*& handle = opened[path];
  if (handle == nullptr) handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr && why != nullptr) {
    const char* reason = dlerror();
    *why = reason ? reason : "cannot load";
  }
  return handle;
}

void* FindSymbol(void* handle, const char* name) { return handle ? dlsym(handle, name) : nullptr; }

}  // namespace vtx_test
