// A client of ecosockd's socket speaking the agent protocol, for the tools.
#ifndef TOOLS_ECOSOCK_LOAD_AGENT_CONNECTION_H
#define TOOLS_ECOSOCK_LOAD_AGENT_CONNECTION_H

#include <string>

struct AgentConnection {
  int fd = -1;
  std::string buffered;
};

bool connectAgent(AgentConnection* agent);
bool sendAll(AgentConnection* agent, const std::string& bytes);
// Next CR LF line without CR LF; false on timeout or close.
bool readLine(AgentConnection* agent, std::string* line, int timeoutMs);
void closeAgent(AgentConnection* agent);

#endif
