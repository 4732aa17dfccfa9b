#pragma once

#include <windows.h>

// Asks Internet Explorer whether this process runs in its protected mode, where local files may not
// be written. S_OK and E_NOTIMPL (no such browser here) are kept for the life of the process; other
// failures are asked again next time. Pass *isProtected preset to FALSE.
HRESULT QueryIEProtectedMode(BOOL* isProtected);
