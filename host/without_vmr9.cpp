#include "without_vmr9.h"

#include <dshow.h>

#include <utility>

namespace {

// Registered for the renderer's class, it takes COM's requests before the system's server does and
// answers each as a missing class would. It is never freed: it lives as long as the process.
class RefusingFactory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = iid == IID_IUnknown || iid == IID_IClassFactory ? static_cast<IClassFactory*>(this) : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP CreateInstance(IUnknown*, REFIID, void** out) override {
        if (out) *out = nullptr;
        return REGDB_E_CLASSNOTREG;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

RefusingFactory g_factory;
DWORD g_cookie = 0;

}  // namespace

bool RefuseVideoMixingRenderer9() {
    return SUCCEEDED(CoRegisterClassObject(CLSID_VideoMixingRenderer9, &g_factory, CLSCTX_INPROC_SERVER,
                                           REGCLS_MULTIPLEUSE, &g_cookie));
}

void AllowVideoMixingRenderer9() {
    if (g_cookie) CoRevokeClassObject(std::exchange(g_cookie, 0));
}
