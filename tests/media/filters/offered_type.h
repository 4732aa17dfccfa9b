// The one media type that a source pin offers; empty when it offers none.
#pragma once

#include <gtest/gtest.h>

#include "platform/dshow/media_type.h"

inline CMediaType OfferedType(IPin& pin) {
    ComPtr<IEnumMediaTypes> types;
    EXPECT_EQ(pin.EnumMediaTypes(types.Put()), S_OK);
    MediaTypePtr first;
    if (types->Next(1, first.Put(), nullptr) != S_OK) return {};
    MediaTypePtr more;
    EXPECT_EQ(types->Next(1, more.Put(), nullptr), S_FALSE);
    return CMediaType(*first.Get());
}
