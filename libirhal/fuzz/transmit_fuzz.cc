// libFuzzer target for transmit: any carrier frequency and any pattern (any
// length, zeros, negative and huge durations, a missing array), written to
// the driver file in a private phone root. A transmit either succeeds and the
// file holds exactly "carrier,d1,...,dn", or fails with the error the request
// calls for and the file stays untouched.
#include <android/log.h>
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files.h"
#include "fuzz_input.h"
#include "fuzz_phone_root.h"
#include "hardware/consumerir.h"

extern "C" hw_module_t HMI;

namespace {

constexpr const char* kDriverFile = "/sys/class/vtx/vtx_ir/ir_send";
constexpr size_t kTextLimit = 4095;  // characters that fit with the terminator

// Input flags (first byte).
constexpr uint8_t kDriverAbsent = 1;
constexpr uint8_t kNullPattern = 2;
constexpr uint8_t kSmallValues = 4;

consumerir_device_t* g_device;

std::string ExpectedText(int carrier, const int* pattern, int length) {
  std::string text = std::to_string(carrier) + ",";
  for (int i = 0; i < length; ++i) {
    if (i > 0) text += ",";
    text += std::to_string(pattern[i]);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vtx_test::EnterFuzzPhoneRoot(vtx_test::DropLogLine);
  if (!vtx_test::WriteFile(kDriverFile, "")) abort();
  hw_device_t* device = nullptr;
  if (HMI.methods->open(&HMI, CONSUMERIR_TRANSMITTER, &device) != 0) abort();
  g_device = reinterpret_cast<consumerir_device_t*>(device);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const uint8_t flags = in.Byte();
  const int carrier = in.Word();
  std::vector<int> pattern;
  while (in.size >= 4) {
    const int32_t word = in.Word();
    // Small values make long patterns whose text still fits, or only just not.
    pattern.push_back((flags & kSmallValues) ? word % 1000 : word);
  }
  const int length = static_cast<int>(pattern.size());
  const int* array = (flags & kNullPattern) ? nullptr : pattern.data();

  if (flags & kDriverAbsent) {
    unlink(kDriverFile);
  } else if (!vtx_test::WriteFile(kDriverFile, "")) {
    abort();
  }
  const int result = g_device->transmit(g_device, carrier, array, length);

  std::string written;
  const bool present = vtx_test::ReadFile(kDriverFile, &written);
  if (present == ((flags & kDriverAbsent) != 0)) __builtin_trap();
  if (array == nullptr && length > 0) {
    if (result != -EINVAL || !written.empty()) __builtin_trap();
    return 0;
  }
  const std::string expected = ExpectedText(carrier, array, length);
  if (expected.size() > kTextLimit) {
    if (result != -E2BIG || !written.empty()) __builtin_trap();
  } else if (flags & kDriverAbsent) {
    if (result != -ENOENT) __builtin_trap();
  } else if (result != 0 || written != expected) {
    __builtin_trap();
  }
  return 0;
}
