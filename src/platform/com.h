// Owners for COM objects, and the one implementation of IUnknown.
#pragma once

#include <objbase.h>

#include <atomic>
#include <concepts>
#include <cstddef>
#include <utility>

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a reference of its own.
    explicit ComPtr(T* object) : m_object(object) {
        if (m_object) m_object->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.m_object) {}
    template <std::derived_from<T> Derived>
    ComPtr(const ComPtr<Derived>& other) : ComPtr(other.Get()) {}
    ComPtr(ComPtr&& other) noexcept : m_object(other.Detach()) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~ComPtr() { Reset(); }

    explicit operator bool() const { return m_object != nullptr; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    T* Get() const { return m_object; }
    T* Detach() { return std::exchange(m_object, nullptr); }

    void Reset() {
        if (T* old = Detach()) old->Release();
    }

    // For calls that hand a reference out through a pointer.
    T** Put() {
        Reset();
        return &m_object;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    HRESULT Create(REFCLSID clsid, DWORD context = CLSCTX_INPROC_SERVER) {
        return CoCreateInstance(clsid, nullptr, context, __uuidof(T), PutVoid());
    }

    HRESULT QueryFrom(IUnknown* object) {
        return object ? object->QueryInterface(__uuidof(T), PutVoid()) : E_POINTER;
    }

    // Hands out a new reference, as a COM method's out-parameter wants it.
    template <class Interface>
    HRESULT CopyTo(Interface** out) const {
        if (!out) return E_POINTER;
        *out = ComPtr(*this).Detach();
        return S_OK;
    }

private:
    T* m_object = nullptr;
};

// Empty when the object is null or lacks the interface.
template <class Interface>
ComPtr<Interface> Query(IUnknown* object) {
    ComPtr<Interface> result;
    result.QueryFrom(object);
    return result;
}

// Makes one of our own objects, which starts with the reference that the result holds.
template <class T, class... Arguments>
ComPtr<T> MakeCom(Arguments&&... arguments) {
    ComPtr<T> result;
    *result.Put() = new T(std::forward<Arguments>(arguments)...);
    return result;
}

// The first of the listed interfaces of an object that has this identifier, or null.
template <class... Interfaces, class Object>
void* InterfaceOf(Object* object, REFIID iid) {
    void* found = nullptr;
    (void)((iid == __uuidof(Interfaces) && (found = static_cast<Interfaces*>(object))) || ...);
    return found;
}

// IUnknown for a class that implements the listed bases. Constructor arguments go to the first.
template <class First, class... Others>
class CUnknown : public First, public Others... {
public:
    template <class... Arguments>
    explicit CUnknown(Arguments&&... arguments) : First(std::forward<Arguments>(arguments)...) {}
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;
    virtual ~CUnknown() = default;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) final {
        if (!out) return E_POINTER;
        *out = iid == IID_IUnknown ? static_cast<IUnknown*>(static_cast<First*>(this)) : FindInterface(iid);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    STDMETHODIMP_(ULONG) AddRef() final { return m_owner ? m_owner->AddRef() : ++m_references; }

    STDMETHODIMP_(ULONG) Release() final {
        if (m_owner) return m_owner->Release();
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

protected:
    // Usually one call of InterfaceOf.
    virtual void* FindInterface(REFIID iid) = 0;

    // For an object that is a member of another, as a pin is of its filter: the owner counts for both.
    void ShareLifetimeWith(IUnknown& owner) { m_owner = &owner; }

private:
    std::atomic<ULONG> m_references = 1;
    IUnknown* m_owner = nullptr;
};

// Keeps COM initialised on the calling thread. A refusal (the host chose another apartment kind)
// is not balanced, which would take away the host's own initialisation.
class ComApartment {
public:
    ComApartment() : m_entered(SUCCEEDED(CoInitialize(nullptr))) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (m_entered) CoUninitialize();
    }

private:
    bool m_entered;
};
