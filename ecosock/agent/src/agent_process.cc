// The process that started the agent.
#include "agent_process.h"

#include <unistd.h>

namespace {
int agentPid = 0;
// 0 until noted (the agent's core linked into a program of its own).
int memoryOwnerPid = 0;
}  // namespace

void recordAgentProcess() { __atomic_store_n(&agentPid, getpid(), __ATOMIC_RELEASE); }

bool inAgentProcess() { return getpid() == __atomic_load_n(&agentPid, __ATOMIC_ACQUIRE); }

void noteMemoryOwner() { __atomic_store_n(&memoryOwnerPid, getpid(), __ATOMIC_RELEASE); }

bool inBorrowedMemory() {
  int owner = __atomic_load_n(&memoryOwnerPid, __ATOMIC_ACQUIRE);
  return owner != 0 && owner != getpid();
}
