#include "media/graphs/filter_ctrl.h"

namespace {

bool HasFriendlyName(IMoniker& device) {
    ComPtr<IPropertyBag> properties;
    if (FAILED(device.BindToStorage(nullptr, nullptr, IID_IPropertyBag, properties.PutVoid()))) return false;
    VARIANT name;
    VariantInit(&name);
    const HRESULT result = properties->Read(L"FriendlyName", &name, nullptr);
    VariantClear(&name);
    return SUCCEEDED(result);
}

}  // namespace

// A creator holds one filter: asked for another, it lets go of the one it has.
HRESULT CFilterCtrl::CreateInstance() {
    if (m_filter || FAILED(m_filter.Create(m_clsid))) {
        m_filter.Reset();
        return kNoFilter;
    }
    return S_OK;
}

HRESULT CFilterCtrl::AddToGraph() {
    if (m_filter) {
        m_filter.Reset();
        return kNoFilter;
    }
    HRESULT result = CreateInstance();
    if (result == S_OK) result = m_graph.AddFilter(m_filter.Get(), m_name);
    if (FAILED(result)) m_filter.Reset();
    return result;
}

HRESULT OpenAudioCaptureDevice(ComPtr<IBaseFilter>& filter) {
    filter.Reset();
    ComPtr<ICreateDevEnum> system;
    if (const HRESULT result = system.Create(CLSID_SystemDeviceEnum); FAILED(result)) return result;
    ComPtr<IEnumMoniker> devices;
    // A category that cannot be listed has no device to open, as an empty one.
    if (system->CreateClassEnumerator(CLSID_AudioInputDeviceCategory, devices.Put(), 0) != S_OK)
        return S_FALSE;

    for (ComPtr<IMoniker> device; devices->Next(1, device.Put(), nullptr) == S_OK;) {
        if (HasFriendlyName(*device) &&
            SUCCEEDED(device->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.PutVoid()))) {
            return S_OK;
        }
    }
    return S_FALSE;
}
