// ecosock-talk: plays a conversation of named agents with ecosockd, read from
// standard input, and prints every line that goes either way.
//   connect NAME         open NAME's connection
//   send NAME TEXT       send TEXT followed by CR LF
//   recv NAME            print the next line NAME receives (5 s at most)
//   close NAME           close NAME's connection
//   # ...                a comment, echoed
#include <stdio.h>

#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "agent_connection.h"
#include "tool_options.h"

static int play(std::istream& script) {
  std::map<std::string, AgentConnection> agents;
  std::string command;
  int failures = 0;
  while (std::getline(script, command)) {
    if (command.empty()) continue;
    if (command[0] == '#') {
      printf("%s\n", command.c_str());
      continue;
    }
    std::istringstream words(command);
    std::string verb, name, text;
    words >> verb >> name;
    std::getline(words >> std::ws, text);
    AgentConnection& agent = agents[name];
    if (verb == "connect") {
      bool ok = connectAgent(&agent);
      printf("%-8s connected%s\n", name.c_str(), ok ? "" : ": FAILED");
      failures += !ok;
    } else if (verb == "send") {
      bool ok = sendAll(&agent, text + "\r\n");
      printf("%-8s -> \"%s\"%s\n", name.c_str(), text.c_str(), ok ? "" : ": FAILED");
      failures += !ok;
    } else if (verb == "recv") {
      std::string line;
      if (readLine(&agent, &line, 5000)) {
        printf("%-8s <- \"%s\"\n", name.c_str(), line.c_str());
      } else {
        printf("%-8s <- nothing\n", name.c_str());
        ++failures;
      }
    } else if (verb == "close") {
      closeAgent(&agent);
      printf("%-8s closed\n", name.c_str());
    } else {
      printf("unknown command: %s\n", command.c_str());
      ++failures;
    }
    fflush(stdout);
  }
  return failures == 0 ? 0 : 1;
}

static const char kUsage[] =
    "usage: ecosock-talk < SCRIPT\n"
    "  plays a conversation of named agents with ecosockd, one command a line:\n"
    "  connect NAME, send NAME TEXT (CR LF added), recv NAME (5 s at most), close NAME,\n"
    "  # comment (echoed); prints every line that goes either way\n";

int main(int argc, char** argv) {
  tool_options::ToolArgs args = tool_options::StartToolArgs("ecosock-talk", argc, argv);
  tool_options::ToolArg arg;
  if (tool_options::NextToolArg(&args, &arg)) {
    return tool_options::RefuseToolArgs("ecosock-talk", "unexpected argument", arg.value, kUsage);
  }
  const int verdict = tool_options::ToolArgsVerdict(args, kUsage);
  if (verdict >= 0) return verdict;
  return play(std::cin);
}
