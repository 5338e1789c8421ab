#ifndef WAKESCOPE_OPTIONS_H
#define WAKESCOPE_OPTIONS_H

// Set once from the enable file before any thread starts, only read afterwards.
extern bool debug_enabled;
extern bool led_enabled;

#endif
