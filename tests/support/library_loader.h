#ifndef VTX_TEST_LIBRARY_LOADER_H
#define VTX_TEST_LIBRARY_LOADER_H

// Opens a built deliverable the way its host does (dlopen with RTLD_NOW |
// RTLD_LOCAL) and finds its entry points, for tests, benchmarks and demos.

#include <string>

namespace vtx_test {

// The library at path, opened once per process (later calls give the same
// handle), or null with dlerror's reason in *why.
void* LoadLibrary(const char* path, std::string* why = nullptr);

// A symbol of a loaded library as the type the caller expects, or null.
void* FindSymbol(void* handle, const char* name);
template <typename T>
T FindEntry(void* handle, const char* name) {
  return reinterpret_cast<T>(FindSymbol(handle, name));
}

}  // namespace vtx_test

#endif
