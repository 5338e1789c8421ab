// The wait of the two queue consumers, with its retry rule.
#ifndef ECOSOCK_AGENT_QUEUE_WAIT_H
#define ECOSOCK_AGENT_QUEUE_WAIT_H

// Retries a failed wait three times; false after the fourth failure in a
// row (the consumer ends then). wait returns 0, or what the failed call
// returned.
bool waitWithRetry(int (*wait)(void* context), void* context);

#endif
