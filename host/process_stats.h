// What the host's process holds, for watching it over a long run.
#pragma once

#include <string>

// " PRIVATE_BYTES HANDLES THREADS GDI_OBJECTS USER_OBJECTS", as the out values of a reply.
std::string ProcessStats();
