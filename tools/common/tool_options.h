// One reading of a tool's command line for every tool: "--help" (or "-h")
// asks for the usage, "--" ends the options, and an option the tool does not
// know, or one given without its value, refuses the whole line.
#ifndef TOOLS_COMMON_TOOL_OPTIONS_H
#define TOOLS_COMMON_TOOL_OPTIONS_H

#include <stddef.h>

namespace tool_options {

struct ToolOption {
  const char* name;  // "--svg"
  bool takesValue;   // the next argument is its value, whatever it looks like
};

enum class ArgsEnd { kReading, kDone, kHelp, kUnknownOption, kMissingValue };

struct ToolArgs {
  const char* tool;  // the name messages begin with
  int argc;
  char** argv;
  int next;
  const ToolOption* options;
  size_t optionCount;
  bool operandsOnly;  // after "--"
  ArgsEnd end;
  const char* offending;  // the argument a refused line stopped at
};

// One argument read: an option (name is its entry's name, value its value or
// nullptr) or an operand (name nullptr, value the argument).
struct ToolArg {
  const char* name;
  const char* value;
};

ToolArgs StartToolArgs(const char* tool, int argc, char** argv, const ToolOption* options,
                       size_t optionCount);
template <size_t N>
ToolArgs StartToolArgs(const char* tool, int argc, char** argv, const ToolOption (&options)[N]) {
  return StartToolArgs(tool, argc, argv, options, N);
}
// Without options of its own a tool still answers --help and refuses "-x".
inline ToolArgs StartToolArgs(const char* tool, int argc, char** argv) {
  return StartToolArgs(tool, argc, argv, nullptr, 0);
}

// False once reading has ended (args->end says why).
bool NextToolArg(ToolArgs* args, ToolArg* arg);
bool IsOption(const ToolArg& arg, const char* name);

// What a tool does once reading has ended: -1 when the line was read whole;
// 0 after printing the usage on stdout for --help; 2 after printing
// "TOOL: unknown option: ARG" or "TOOL: missing value: ARG" and the usage on
// stderr.
int ToolArgsVerdict(const ToolArgs& args, const char* usage);
// A line the tool itself refuses ("TOOL: WHAT: ARG", or without ": ARG" when
// arg is nullptr), with the usage on stderr; returns 2.
int RefuseToolArgs(const char* tool, const char* what, const char* arg, const char* usage);

}  // namespace tool_options

#endif
