// A few lines a second for a message a peer can make the daemon log at will;
// the next line logged says how many were left out meanwhile.
#ifndef ECOSOCK_CONTROLLER_LOG_BUDGET_H
#define ECOSOCK_CONTROLLER_LOG_BUDGET_H

#include <stddef.h>
#include <time.h>

namespace ecosockd {

struct LogBudget {
  time_t second = 0;           // the monotonic second being counted
  unsigned loggedInSecond = 0;
  unsigned leftOut = 0;        // lines not logged since the last one logged
};

// True when one more line may be logged now (at most perSecond in one
// second of the monotonic clock, which a stepped wall clock does not move);
// *leftOut then gets the lines left out before it, and the count starts
// again. False counts the line as left out.
bool takeLogTurn(LogBudget* budget, unsigned perSecond, unsigned* leftOut);

// " (N more not logged)" for N > 0, "" for 0: the tail of a rate-limited line.
void formatLeftOut(char* out, size_t size, unsigned leftOut);

}  // namespace ecosockd

#endif  // ECOSOCK_CONTROLLER_LOG_BUDGET_H
