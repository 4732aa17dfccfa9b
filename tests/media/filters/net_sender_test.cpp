#include "media/filters/net_sender.h"

#include <gtest/gtest.h>

#include "core/media_types.h"

namespace {

CMediaType AudioType(const GUID& subtype) {
    CMediaType type;
    type.majortype = MEDIATYPE_Audio;
    type.subtype = subtype;
    return type;
}

class SampleSource {
public:
    SampleSource() {
        EXPECT_EQ(m_allocator.Create(CLSID_MemoryAllocator), S_OK);
        ALLOCATOR_PROPERTIES wanted{.cBuffers = 2, .cbBuffer = 1024, .cbAlign = 1, .cbPrefix = 0};
        ALLOCATOR_PROPERTIES granted{};
        EXPECT_EQ(m_allocator->SetProperties(&wanted, &granted), S_OK);
        EXPECT_EQ(m_allocator->Commit(), S_OK);
    }
    ~SampleSource() { m_allocator->Decommit(); }

    // A sample whose bytes all hold the value.
    ComPtr<IMediaSample> Make(uint8_t value, long length) {
        ComPtr<IMediaSample> sample;
        EXPECT_EQ(m_allocator->GetBuffer(sample.Put(), nullptr, nullptr, 0), S_OK);
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        std::fill_n(data, length, value);
        sample->SetActualDataLength(length);
        return sample;
    }

private:
    ComPtr<IMemAllocator> m_allocator;
};

TEST(NetSender, AcceptsPcmAndMpegAudioOnlyOnceItIsMadeAnAudioSender) {
    const auto sender = MakeCom<CFilterNetSender>();
    CBasePin& pin = *sender->GetPin(0);
    CMediaType pcm = AudioType(MEDIASUBTYPE_PCM);
    EXPECT_EQ(pin.QueryAccept(&pcm), S_FALSE);
    sender->SetVideoFlag(false);
    for (const auto& [subtype, accepted] :
         {std::pair{MEDIASUBTYPE_PCM, true}, std::pair{MEDIASUBTYPE_CamMpegAudio, true},
          std::pair{MEDIASUBTYPE_CamAudio, false}}) {
        CMediaType type = AudioType(subtype);
        EXPECT_EQ(pin.QueryAccept(&type), accepted ? S_OK : S_FALSE);
    }
    EXPECT_EQ(sender->GetPin(1), nullptr);
}

TEST(NetSender, KeepsTheLatestFramesAndLosesTheOldest) {
    const ComApartment apartment;
    const auto sender = MakeCom<CFilterNetSender>();
    sender->SetVideoFlag(false);
    ASSERT_EQ(sender->Run(0), S_OK);
    auto& input = static_cast<IMemInputPin&>(static_cast<CNetInputPin&>(*sender->GetPin(0)));
    SampleSource source;
    EXPECT_EQ(input.Receive(source.Make(0, 0).Get()), S_OK);  // an empty sample is no frame
    for (uint8_t value = 1; value <= CFilterNetSender::kQueueSlots; ++value) {
        EXPECT_EQ(input.Receive(source.Make(value, 512).Get()), S_OK);
    }
    EXPECT_TRUE(sender->FrameQueued().Wait(0));
    // A flush leaves the words that were spoken.
    sender->GetPin(0)->BeginFlush();
    sender->GetPin(0)->EndFlush();
    ASSERT_EQ(sender->QueuedFrames(), CFilterNetSender::kQueueSlots - 1);
    for (uint8_t value = 2; value <= CFilterNetSender::kQueueSlots; ++value) {
        const std::optional<FrameSlot> frame = sender->PopFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->payload, Bytes(512, value));
    }
    EXPECT_FALSE(sender->PopFrame());
    sender->Stop();
}

}  // namespace
