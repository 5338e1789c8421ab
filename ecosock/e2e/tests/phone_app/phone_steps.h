// The steps of ecosock-phone-app beyond those of ecosock-app: each does what
// phone applications do to the agent preloaded in them, prints what it saw
// as "<name> <value...>" lines, and returns 0 when it ran.
#ifndef ECOSOCK_E2E_TESTS_PHONE_APP_PHONE_STEPS_H
#define ECOSOCK_E2E_TESTS_PHONE_APP_PHONE_STEPS_H

namespace phone_app {

// Forks and programs (process_steps.cc).
int ForkStorm(int children);
int ExecChild();
int VforkClose(bool runProgram);
int VforkFirstSocket();
int ForkInConstructor(const char* library);

// Connections (connection_steps.cc).
int CloseFin(int count, int gapMs, int limitMs);
int Flood(int connections);
int AnsweredTraffic();
int DroppedRemoval();

// The cache file (cache_steps.cc).
int LearnOne(const char* cacheFile);
int LearnWhileWriting(const char* cacheFile);
int AnswersWhileWriting(int count);

}  // namespace phone_app

#endif  // ECOSOCK_E2E_TESTS_PHONE_APP_PHONE_STEPS_H
