// Which process the agent's state belongs to. A vfork child shares the
// memory of the process that started the agent, but not its descriptors.
#ifndef ECOSOCK_AGENT_AGENT_PROCESS_H
#define ECOSOCK_AGENT_AGENT_PROCESS_H

// Notes the calling process as the one whose threads and sessions these are.
void recordAgentProcess();

// True in the process that started the agent; a call made elsewhere (a
// vfork child, or a forked one) must leave the agent's state as it is.
bool inAgentProcess();

// Notes the calling process as the owner of this memory: at load, and in
// the child of every fork. A vfork child runs no fork handler, so it is the
// one process that finds another pid noted here.
void noteMemoryOwner();

// True in a vfork child, which shares the memory of the process it came
// from: it must not start or change anything of that process's agent.
bool inBorrowedMemory();

#endif
