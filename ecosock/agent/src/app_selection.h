// Which processes the agent tracks: the nine selected applications.
#ifndef ECOSOCK_AGENT_APP_SELECTION_H
#define ECOSOCK_AGENT_APP_SELECTION_H

// True when name begins with one of the selected application names.
bool isSelectedAppName(const char* name);

// The selection check made by socket while the process is not yet known as
// selected: records pid and procName, sets isAppProcess and isAppChecked.
void checkSelectedApp();

#endif
