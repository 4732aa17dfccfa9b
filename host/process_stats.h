// What the host's process holds, for watching it over a long run.
#pragma once

#include <string>

// " PRIVATE_BYTES HANDLES THREADS GDI_OBJECTS USER_OBJECTS REGISTRY_KEYS", as the out values of a
// reply; the registry keys are among the handles.
std::string ProcessStats();
