// The timer handler thread's wake-up for newly queued timer notifications.
#ifndef ECOSOCK_AGENT_TIMER_HANDLER_H
#define ECOSOCK_AGENT_TIMER_HANDLER_H

// Called after every post to timerQdata: the handler waits for signals, not
// on the queue's semaphore, so it is signalled, once until it has looked.
void wakeTimerHandler();

#endif
