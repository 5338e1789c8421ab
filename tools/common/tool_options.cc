#include "tool_options.h"

#include <stdio.h>
#include <string.h>

namespace tool_options {
namespace {

// "-" alone (standard input) and negative numbers are operands, not options.
bool LooksLikeOption(const char* arg) {
  return arg[0] == '-' && arg[1] != '\0' && !(arg[1] >= '0' && arg[1] <= '9');
}

const ToolOption* FindOption(const ToolArgs& args, const char* name) {
  for (size_t i = 0; i < args.optionCount; ++i) {
    if (strcmp(args.options[i].name, name) == 0) return &args.options[i];
  }
  return nullptr;
}

bool Stop(ToolArgs* args, ArgsEnd end, const char* offending) {
  args->end = end;
  args->offending = offending;
  return false;
}

}  // namespace

ToolArgs StartToolArgs(const char* tool, int argc, char** argv, const ToolOption* options,
                       size_t optionCount) {
  return ToolArgs{tool, argc, argv, 1, options, optionCount, false, ArgsEnd::kReading, nullptr};
}

bool NextToolArg(ToolArgs* args, ToolArg* arg) {
  if (args->end != ArgsEnd::kReading) return false;
  if (args->next >= args->argc) return Stop(args, ArgsEnd::kDone, nullptr);
  const char* text = args->argv[args->next++];
  if (!args->operandsOnly && strcmp(text, "--") == 0) {
    args->operandsOnly = true;
    return NextToolArg(args, arg);
  }
  if (args->operandsOnly || !LooksLikeOption(text)) {
    *arg = ToolArg{nullptr, text};
    return true;
  }
  if (strcmp(text, "--help") == 0 || strcmp(text, "-h") == 0)
    return Stop(args, ArgsEnd::kHelp, text);
  const ToolOption* option = FindOption(*args, text);
  if (option == nullptr) return Stop(args, ArgsEnd::kUnknownOption, text);
  if (!option->takesValue) {
    *arg = ToolArg{option->name, nullptr};
    return true;
  }
  if (args->next >= args->argc) return Stop(args, ArgsEnd::kMissingValue, text);
  *arg = ToolArg{option->name, args->argv[args->next++]};
  return true;
}

bool IsOption(const ToolArg& arg, const char* name) {
  return arg.name != nullptr && strcmp(arg.name, name) == 0;
}

int ToolArgsVerdict(const ToolArgs& args, const char* usage) {
  switch (args.end) {
    case ArgsEnd::kHelp:
      fputs(usage, stdout);
      return 0;
    case ArgsEnd::kUnknownOption:
      return RefuseToolArgs(args.tool, "unknown option", args.offending, usage);
    case ArgsEnd::kMissingValue:
      return RefuseToolArgs(args.tool, "missing value", args.offending, usage);
    default:
      return -1;
  }
}

int RefuseToolArgs(const char* tool, const char* what, const char* arg, const char* usage) {
  fprintf(stderr, "%s: %s%s%s\n%s", tool, what, arg ? ": " : "", arg ? arg : "", usage);
  return 2;
}

}  // namespace tool_options
