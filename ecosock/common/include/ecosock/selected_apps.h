// The selected applications, in the order the agent tries them; the
// controller admits the agents of these packages.
#ifndef ECOSOCK_COMMON_SELECTED_APPS_H
#define ECOSOCK_COMMON_SELECTED_APPS_H

#include <stddef.h>

struct SelectedApp {
  const char* name;
  size_t comparedLength;
};

constexpr SelectedApp kSelectedApps[] = {
    {"com.facebook.katana", 19},
    {"com.twitter.android", 19},
    {"com.android.email", 17},
    {"com.nhn.android.mail", 20},
    {"net.daum.android.mail", 21},
    {"com.accuweather.android", 23},
    {"com.yahoo.mobile.client.android.weather", 39},
    {"wongi.weather", 13},
    {"flipboard.", 10},
};

#endif
