// Once a player has been constructed, an exception that no thread of the process handles leaves a
// minidump in the user's application-data folder, and the process ends without the system's dialog.
#pragma once

#include <windows.h>

// Sets the control name that the file is named after and (again) installs the filter. The filter
// that the host had installed before is not called any more. The module stays loaded from then on,
// so that the filter outlives every player.
void InstallCrashDumpFilter(const wchar_t* controlName);
