#ifndef VTX_TEST_CRLF_LINE_H
#define VTX_TEST_CRLF_LINE_H

// Reading CR LF terminated lines from a socket in tests of line protocols.

#include <string>

namespace vtx_test {

// The next line of fd without its CR LF; bytes read past it stay in
// *pending for the next call. "" after timeout_ms, at the end of the stream
// or on an error.
std::string ReadCrlfLine(int fd, std::string* pending, int timeout_ms);

}  // namespace vtx_test

#endif
