// The bound of the notification queues: what makes room in a full queue, and
// the log of what was dropped.
#ifndef ECOSOCK_AGENT_QUEUE_OVERFLOW_H
#define ECOSOCK_AGENT_QUEUE_OVERFLOW_H

#include "notify_queue.h"

// Items a queue holds at most. While a consumer is held up (a controller
// that is stopped and does not read) producers go on: the queue must not
// grow with every connection the application makes.
constexpr int kNotifyQueueBound = 4096;

// Makes room in the full queue for an item with newCode; caller holds the
// queue's mutex. The oldest item whose loss only loses a report to the
// controller goes; when no queued item is such, the new one goes if it is,
// otherwise the oldest item. Returns the unlinked item (the count already
// lowered), or null when the new item is the one to drop. Either way the
// drop is counted for the log.
NotifyItem* makeRoom(NotifyQueue* queue, int newCode);

// Called after an item left the queue: once the queue is well below its
// bound again, the number dropped while it was full is logged.
void noteQueueShrunk(NotifyQueue* queue);

#endif
