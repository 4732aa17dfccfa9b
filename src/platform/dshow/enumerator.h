#pragma once

#include <dshow.h>

#include <algorithm>
#include <vector>

#include "platform/com.h"

// A COM enumerator over a list that does not change. HandOut makes the caller's copy of an item.
template <class Interface, class Item, class Out, Out* (*HandOut)(const Item&)>
class CEnumerator final : public CUnknown<Interface> {
public:
    explicit CEnumerator(std::vector<Item> items, size_t position = 0)
        : m_items(std::move(items)), m_position(position) {}

    STDMETHODIMP Next(ULONG wanted, Out** items, ULONG* fetched) override {
        if (!items || (!fetched && wanted != 1)) return E_POINTER;
        ULONG count = 0;
        while (count < wanted && m_position < m_items.size() &&
               (items[count] = HandOut(m_items[m_position]))) {
            ++count;
            ++m_position;
        }
        if (fetched) *fetched = count;
        return count == wanted ? S_OK : S_FALSE;
    }

    STDMETHODIMP Skip(ULONG count) override {
        const size_t left = m_items.size() - m_position;
        m_position += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }

    STDMETHODIMP Reset() override {
        m_position = 0;
        return S_OK;
    }

    STDMETHODIMP Clone(Interface** copy) override try {
        return MakeCom<CEnumerator>(m_items, m_position).CopyTo(copy);
    } catch (...) {
        return E_OUTOFMEMORY;
    }

private:
    void* FindInterface(REFIID iid) override { return InterfaceOf<Interface>(this, iid); }

    std::vector<Item> m_items;
    size_t m_position;
};
