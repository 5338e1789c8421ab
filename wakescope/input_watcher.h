#ifndef WAKESCOPE_INPUT_WATCHER_H
#define WAKESCOPE_INPUT_WATCHER_H

#include <linux/input.h>
#include <poll.h>

// Turns user input from the touch, key and pen devices into activity.

constexpr int kMaxInputSlots = 6;

struct InputWatch {
  struct pollfd slots[kMaxInputSlots];
  int count;
  struct input_event event;  // the one event buffer, the kernel's layout for the ABI
};

// Takes up to six matching devices of "/dev/input", in directory order.
// Returns the number taken (0 also when the directory cannot be opened).
int scanInputDevices(InputWatch* watch);
// One wait for input and the handling of the event read last.
void watchInputRound(InputWatch* watch);
// Whether the watch goes on (slot 0 still holds a device).
bool inputWatchActive(const InputWatch* watch);

void* inputThread(void* unused);

#endif
