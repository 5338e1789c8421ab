#include "log_budget.h"

#include <stdio.h>

namespace ecosockd {

static time_t monotonicSecond() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec;
}

bool takeLogTurn(LogBudget* budget, unsigned perSecond, unsigned* leftOut) {
  time_t second = monotonicSecond();
  if (second != budget->second) {
    budget->second = second;
    budget->loggedInSecond = 0;
  }
  if (budget->loggedInSecond >= perSecond) {
    if (budget->leftOut < ~0u) budget->leftOut += 1;
    return false;
  }
  budget->loggedInSecond += 1;
  *leftOut = budget->leftOut;
  budget->leftOut = 0;
  return true;
}

void formatLeftOut(char* out, size_t size, unsigned leftOut) {
  if (size == 0) return;
  out[0] = '\0';
  if (leftOut > 0) snprintf(out, size, " (%u more not logged)", leftOut);
}

}  // namespace ecosockd
