// A ring that doubles when full, so appends and removals stay constant time.
#include "command_queue.h"

#include <stdlib.h>

namespace {

constexpr size_t kFirstCapacity = 16;

bool Grow(CommandQueue* queue) {
  size_t capacity = queue->capacity == 0 ? kFirstCapacity : queue->capacity * 2;
  // The first test catches a doubling that wrapped around, the second a byte count that would.
  if (capacity < queue->capacity || capacity > SIZE_MAX / sizeof(int32_t)) return false;
  int32_t* words = static_cast<int32_t*>(malloc(capacity * sizeof(int32_t)));
  if (words == nullptr) return false;
  // Copies from the oldest word on. With 16 slots and head 3, slots 3 to 15 land in 0 to 12 and
  // slots 0 to 2 in 13 to 15, so head can restart at 0.
  for (size_t k = 0; k < queue->count; ++k) {
    words[k] = queue->words[(queue->head + k) % queue->capacity];
  }
  free(queue->words);
  queue->words = words;
  queue->head = 0;
  queue->capacity = capacity;
  return true;
}

}  // namespace

int CommandQueuePush(CommandQueue* queue, int32_t word) {
  // A zeroed queue has count and capacity both 0, so the first push allocates before the modulo
  // could divide by zero.
  if (queue->count == queue->capacity && !Grow(queue)) return -2;
  queue->words[(queue->head + queue->count) % queue->capacity] = word;
  ++queue->count;
  return 0;
}

int CommandQueuePushAll(CommandQueue* queue, const int32_t* words, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    if (CommandQueuePush(queue, words[k]) != 0) {
      queue->count -= k;  // the words of this call only, from the tail
      return -2;
    }
  }
  return 0;
}

bool CommandQueuePop(CommandQueue* queue, int32_t* word) {
  if (queue->count == 0) return false;
  *word = queue->words[queue->head];
  queue->head = (queue->head + 1) % queue->capacity;
  --queue->count;
  return true;
}

// Keeps the array for later pushes.
void CommandQueueClear(CommandQueue* queue) {
  queue->head = 0;
  queue->count = 0;
}

void CommandQueueFree(CommandQueue* queue) {
  free(queue->words);
  *queue = CommandQueue{};
}
