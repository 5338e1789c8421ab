// Idle timeouts chosen so that without batch closing each server's close
// comes after the radio's tail has run out and costs a promotion of its own;
// the third server closes only after the run.
#include "radio_scenario.h"

const ServerPlan kServers[] = {
    {.lastOctet = 2, .port = 8001, .idleSeconds = 13},
    {.lastOctet = 3, .port = 8002, .idleSeconds = 25},
    {.lastOctet = 4, .port = 8003, .idleSeconds = 60},
};
const size_t kServerCount = sizeof kServers / sizeof kServers[0];

const AppPlan kApps[] = {
    {.name = "com.android.email", .server = 0, .startMs = 0},
    {.name = "com.accuweather.android", .server = 1, .startMs = 500},
    {.name = "flipboard.app", .server = 2, .startMs = 1000},
};
const size_t kAppCount = sizeof kApps / sizeof kApps[0];

const int kRunSeconds = 26;
