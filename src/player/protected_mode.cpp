#include "player/protected_mode.h"

#include <mutex>

#include "platform/win32.h"

namespace {

struct ProbeCache {
    std::mutex lock;
    bool known = false;
    BOOL answer = FALSE;
    HRESULT result = E_NOTIMPL;
};

ProbeCache& Cache() {
    static ProbeCache cache;
    return cache;
}

}  // namespace

HRESULT QueryIEProtectedMode(BOOL* isProtected) {
    ProbeCache& cache = Cache();
    const std::lock_guard hold(cache.lock);
    if (!cache.known) {
        if (const ModuleHandle browser(LoadLibraryW(L"ieframe.dll")); browser) {
            using Probe = HRESULT WINAPI(BOOL*);
            if (const auto probe = FindFunction<Probe>(browser.Get(), "IEIsProtectedModeProcess")) {
                cache.result = probe(isProtected);
            }
        }
        if (cache.result != S_OK && cache.result != E_NOTIMPL) return cache.result;
        cache.answer = isProtected ? *isProtected : FALSE;
        cache.known = true;
    }
    if (isProtected) *isProtected = cache.answer;
    return cache.result;
}
