/*
 * Defines the two option flags, off unless the enable file names them.
 */
#include "options.h"

bool debug_enabled = false;
bool led_enabled = false;
