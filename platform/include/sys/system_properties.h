#ifndef VTX_SYS_SYSTEM_PROPERTIES_H
#define VTX_SYS_SYSTEM_PROPERTIES_H

// Limits of the Android property service, which cutils/properties.h builds on.
#define PROP_NAME_MAX 32
#define PROP_VALUE_MAX 92

#endif
