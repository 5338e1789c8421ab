#ifndef VTX_TEST_FUZZ_PHONE_ROOT_H
#define VTX_TEST_FUZZ_PHONE_ROOT_H

// A fuzzer's own phone root: code that uses the product's fixed paths (driver
// files, tuning files) runs unchanged, against files the fuzzer writes.

#include <android/log.h>

namespace vtx_test {

// From LLVMFuzzerInitialize, before any thread: enters the phone root (or
// aborts, saying why) and hands every Android log line to logger.
void EnterFuzzPhoneRoot(__android_logger_function logger);

// A logger that drops the line.
void DropLogLine(const struct __android_logger_data* data, const char* message);

}  // namespace vtx_test

#endif
