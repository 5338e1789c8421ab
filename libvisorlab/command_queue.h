// A growable first-in first-out array of command words; the caller serialises access.
#ifndef VISORLAB_COMMAND_QUEUE_H
#define VISORLAB_COMMAND_QUEUE_H

#include <stddef.h>
#include <stdint.h>

struct CommandQueue {
  int32_t* words;  // ring of capacity slots
  size_t head;     // slot of the oldest word
  size_t count;
  size_t capacity;
};

// 0, or -2 when the array cannot grow (the word is then dropped).
int CommandQueuePush(CommandQueue* queue, int32_t word);
// Appends all count words or, when the array cannot grow, none (-2).
int CommandQueuePushAll(CommandQueue* queue, const int32_t* words, size_t count);
// false when the queue is empty.
bool CommandQueuePop(CommandQueue* queue, int32_t* word);
void CommandQueueClear(CommandQueue* queue);
// Empties the queue and frees its array.
void CommandQueueFree(CommandQueue* queue);

#endif
