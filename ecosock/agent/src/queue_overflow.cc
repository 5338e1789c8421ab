// Dropping notifications from a full queue.
#include "queue_overflow.h"

#include "agent_log.h"

namespace {

// An overflow lasts from the first drop until the queue has drained to
// half its bound, so a queue that hovers at its bound logs twice, not at
// every item.
struct Overflow {
  bool full;
  int dropped;
};

Overflow schedulerOverflow;
Overflow timerOverflow;
Overflow otherOverflow;

Overflow* overflowOf(NotifyQueue* queue) {
  if (queue == &schQdata) return &schedulerOverflow;
  if (queue == &timerQdata) return &timerOverflow;
  return &otherOverflow;
}

// A query or a timeout report only informs the controller; a removal's
// report does too once its timer stop is handed on (the caller does that).
// An expiry marks its session for the coming batch close, and the timer
// queue's items keep the guard timers right.
bool onlyReports(int code) {
  return code == EVT_QUERY_TIMEOUT || code == EVT_UPDATE_TIMEOUT || code == EVT_DEREGISTER;
}

void countDrop(NotifyQueue* queue) {
  Overflow* o = overflowOf(queue);
  if (!o->full) {
    o->full = true;
    o->dropped = 0;
    ECOSOCK_LOGE("[sendData] queue full at %d notifications, dropping the oldest",
                 kNotifyQueueBound);
  }
  o->dropped += 1;
}

NotifyItem* unlinkAfter(NotifyQueue* queue, NotifyItem* previous) {
  NotifyItem* item = previous == nullptr ? queue->head : previous->next;
  if (previous == nullptr) {
    queue->head = item->next;
  } else {
    previous->next = item->next;
  }
  if (queue->tail == item) queue->tail = previous;
  __atomic_fetch_add(&queue->count, -1, __ATOMIC_RELAXED);
  return item;
}

}  // namespace

NotifyItem* makeRoom(NotifyQueue* queue, int newCode) {
  countDrop(queue);
  NotifyItem* previous = nullptr;
  for (NotifyItem* item = queue->head; item != nullptr; previous = item, item = item->next) {
    if (onlyReports(item->code)) return unlinkAfter(queue, previous);
  }
  if (onlyReports(newCode) || queue->head == nullptr) return nullptr;
  return unlinkAfter(queue, nullptr);
}

void noteQueueShrunk(NotifyQueue* queue) {
  Overflow* o = overflowOf(queue);
  if (!o->full || __atomic_load_n(&queue->count, __ATOMIC_RELAXED) > kNotifyQueueBound / 2) return;
  o->full = false;
  ECOSOCK_LOGE("[recvData] queue drained, %d notifications dropped while it was full", o->dropped);
}
