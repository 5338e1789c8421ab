// What the agent does with the controller's messages.
#ifndef ECOSOCK_AGENT_CONTROLLER_ANSWERS_H
#define ECOSOCK_AGENT_CONTROLLER_ANSWERS_H

extern "C" {

// 1 while a batch close request sent to the controller is outstanding.
extern int registerBatchFlag;

// A 100 answer: the session's server timeout becomes the answered value.
int updateServerTimeoutToLocalCache(int connId, int timeout);
// A 400: the outstanding request is answered.
int processBatchRequest(int gcSock, int value);

}  // extern "C"

#endif
