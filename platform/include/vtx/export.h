#ifndef VTX_EXPORT_H
#define VTX_EXPORT_H

// The whole build hides symbols by default; a host-facing entry point opts in.
#define VTX_EXPORT __attribute__((visibility("default")))

#endif
