// The process that started the agent.
#include "agent_process.h"

#include <unistd.h>

namespace {
int agentPid = 0;
}  // namespace

void recordAgentProcess() { __atomic_store_n(&agentPid, getpid(), __ATOMIC_RELEASE); }

bool inAgentProcess() { return getpid() == __atomic_load_n(&agentPid, __ATOMIC_ACQUIRE); }
