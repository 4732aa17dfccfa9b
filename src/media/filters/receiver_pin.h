#pragma once

#include <atomic>

#include "platform/dshow/output_pin.h"

// The output pin of a receiver filter: the stream's format, as the graph writes it before it
// connects the pin (and an audio record pump before every sample).
class CReceiverPin : public CBaseOutputPin {
public:
    std::atomic<int32_t> m_nWidth = 0;
    std::atomic<int32_t> m_nHeight = 0;
    std::atomic<int16_t> m_nChannels = 1;
    std::atomic<int32_t> m_nSampleRate = 8000;
    std::atomic<int16_t> m_nBitsPerSample = 8;

protected:
    using CBaseOutputPin::CBaseOutputPin;
};
