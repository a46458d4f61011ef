/*
 * platform_windows.cpp: the platform seam on Windows.  See platform.h.
 */
#include "platform.h"

/* Nothing to prepare: no window-system connection is a descriptor, there is
 * no SIGPIPE, and a console that is missing simply swallows the lines. */
void prepareProcess() {}
