#ifndef VTX_TEST_STDERR_LOG_H
#define VTX_TEST_STDERR_LOG_H

// The host liblog writes a program's Android log to its stderr as
// "TAG P MM-DD hh:mm:ss  pid  tid text" lines; a text with line breaks of
// its own goes on over the following lines.

#include <string>
#include <vector>

namespace vtx_test {

// The texts logged under tag at priority letter (e.g. 'I', 'E'), in order.
// Shell tools' complaints and sanitizer reports are not part of any text;
// an unfinished last line is left for a later call.
std::vector<std::string> StderrLogTexts(const std::string& output, const std::string& tag,
                                        char priority);

}  // namespace vtx_test

#endif
