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

int main() { return play(std::cin); }
