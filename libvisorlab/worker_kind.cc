// An object's worker opens the node only once no older object of its kind is left.
#include "worker_kind.h"

namespace {

constexpr int kTurnPollMs = 50;  // a stop is seen within about one working step

WorkerKind* NewKind() {
  WorkerKind* kind = new WorkerKind;
  pthread_mutex_init(&kind->mutex, nullptr);
  InitMonotonicCondition(&kind->changed);
  kind->alive = 0;
  kind->published = 0;
  kind->lastRun = 0;
  kind->announcing = false;
  kind->announcer = pthread_t();
  return kind;
}

// Waits on the kind's condition (mutex held) until the deadline; false when
// it passed.
bool WaitUntil(WorkerKind* kind, const timespec& deadline) {
  return pthread_cond_timedwait(&kind->changed, &kind->mutex, &deadline) == 0;
}

}  // namespace

// Made once and kept for the process: objects may end after any static
// destructor would have run.
WorkerKind* SensorKind() {
  static WorkerKind* kind = NewKind();
  return kind;
}

WorkerKind* MouseKind() {
  static WorkerKind* kind = NewKind();
  return kind;
}

timespec DeadlineAfterMs(int ms) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  long nanos = now.tv_nsec + (ms % 1000) * 1000000L;
  now.tv_sec += ms / 1000 + nanos / 1000000000L;
  now.tv_nsec = nanos % 1000000000L;
  return now;
}

void InitMonotonicCondition(pthread_cond_t* cond) {
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(cond, &attr);
  pthread_condattr_destroy(&attr);
}

void ObjectBorn(WorkerKind* kind) {
  pthread_mutex_lock(&kind->mutex);
  kind->alive++;
  pthread_mutex_unlock(&kind->mutex);
}

void ObjectGone(WorkerKind* kind) {
  pthread_mutex_lock(&kind->mutex);
  kind->alive--;
  pthread_cond_broadcast(&kind->changed);
  pthread_mutex_unlock(&kind->mutex);
}

void SetPublished(WorkerKind* kind, bool published) {
  pthread_mutex_lock(&kind->mutex);
  kind->published = published ? 1 : 0;
  pthread_cond_broadcast(&kind->changed);
  pthread_mutex_unlock(&kind->mutex);
}

bool ClaimRun(WorkerKind* kind, unsigned* run) {
  pthread_mutex_lock(&kind->mutex);
  bool claimed = !kind->announcing || pthread_equal(kind->announcer, pthread_self());
  if (claimed) *run = ++kind->lastRun;
  pthread_mutex_unlock(&kind->mutex);
  return claimed;
}

bool BeginStopAnnouncement(WorkerKind* kind, unsigned run) {
  pthread_mutex_lock(&kind->mutex);
  bool latest = kind->lastRun == run;
  if (latest) {
    kind->announcing = true;
    kind->announcer = pthread_self();
  }
  pthread_mutex_unlock(&kind->mutex);
  return latest;
}

void EndStopAnnouncement(WorkerKind* kind) {
  pthread_mutex_lock(&kind->mutex);
  kind->announcing = false;
  pthread_cond_broadcast(&kind->changed);
  pthread_mutex_unlock(&kind->mutex);
}

bool WaitForOldObjects(WorkerKind* kind, const timespec& deadline) {
  pthread_mutex_lock(&kind->mutex);
  bool inTime = true;
  auto settled = [kind] { return kind->alive <= kind->published && !kind->announcing; };
  while (!settled() && inTime) inTime = WaitUntil(kind, deadline);
  bool gone = settled();
  pthread_mutex_unlock(&kind->mutex);
  return gone;
}

bool WaitForTurn(WorkerKind* kind, const std::atomic<bool>* running) {
  pthread_mutex_lock(&kind->mutex);
  while (kind->alive > 1 && *running) WaitUntil(kind, DeadlineAfterMs(kTurnPollMs));
  bool turn = kind->alive <= 1;
  pthread_mutex_unlock(&kind->mutex);
  return turn;
}
