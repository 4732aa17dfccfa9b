#include "media/filters/net_receiver.h"

#include <gtest/gtest.h>
#include <mmreg.h>

#include "core/media_types.h"
#include "media/filters/offered_type.h"

namespace {

TEST(NetReceiver, OffersTheVideoTypeOfItsCodec) {
    const struct {
        VideoCodecType codec;
        DWORD fourcc;
    } cases[] = {
        {VIDEO_CODEC_H264, MAKEFOURCC('H', '2', '6', '4')},
        {VIDEO_CODEC_H265, MAKEFOURCC('H', 'E', 'V', 'C')},
        {VIDEO_CODEC_MJPEG, MAKEFOURCC('M', 'J', 'P', 'G')},
    };
    for (const auto& c : cases) {
        const auto receiver = MakeCom<CFilterNetReceiver>();
        receiver->SetVideoCodec(c.codec);
        receiver->Pin().m_nWidth = 642;
        receiver->Pin().m_nHeight = 480;
        const CMediaType type = OfferedType(receiver->Pin());
        EXPECT_EQ(type.majortype, MEDIATYPE_Video);
        EXPECT_EQ(type.subtype, SubtypeFromFourcc(c.fourcc));
        EXPECT_EQ(type.cbFormat, sizeof(VIDEOINFO));
        EXPECT_FALSE(type.bTemporalCompression);
        const VIDEOINFOHEADER* info = VideoInfoOf(type);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->bmiHeader.biCompression, c.fourcc);
        EXPECT_EQ(info->bmiHeader.biBitCount, 24);
        EXPECT_EQ(info->bmiHeader.biWidth, 642);
        EXPECT_EQ(info->bmiHeader.biSizeImage, 1928u * 480);  // rows padded to four bytes
        // Every video type is accepted whatever the codec, and no audio type.
        for (const GUID& subtype : {kSubtypeH264, kSubtypeHevc, kSubtypeMjpg}) {
            CMediaType other;
            other.majortype = MEDIATYPE_Video;
            other.subtype = subtype;
            EXPECT_EQ(receiver->Pin().QueryAccept(&other), S_OK);
            other.majortype = MEDIATYPE_Audio;
            EXPECT_EQ(receiver->Pin().QueryAccept(&other), S_FALSE);
        }
    }
}

TEST(NetReceiver, OffersTheAudioTypeOfItsKind) {
    const struct {
        ReceiverAudioKind kind;
        int16_t channels;
        int32_t rate;
        int16_t bits;
        GUID subtype;
        WORD tag;
        WORD offeredBits;
        DWORD bytesPerSecond;
    } cases[] = {
        // The audio decoders make 16-bit samples of whatever comes.
        {RECEIVER_AUDIO_PCM, 1, 8000, 8, MEDIASUBTYPE_PCM, WAVE_FORMAT_PCM, 16, 16000},
        {RECEIVER_AUDIO_MPEG, 2, 16000, 16, MEDIASUBTYPE_CamMpegAudio, WAVE_FORMAT_MPEG, 16, 64000},
        {RECEIVER_AUDIO_OTHER, 1, 8000, 4, MEDIASUBTYPE_CamAudio, WAVE_FORMAT_MPEG, 4, 4000},
    };
    for (const auto& c : cases) {
        const auto receiver = MakeCom<CFilterNetReceiver>();
        receiver->SetVideoFlag(false);
        receiver->SetAudioKind(c.kind);
        receiver->Pin().m_nChannels = c.channels;
        receiver->Pin().m_nSampleRate = c.rate;
        receiver->Pin().m_nBitsPerSample = c.bits;
        const CMediaType type = OfferedType(receiver->Pin());
        EXPECT_EQ(type.majortype, MEDIATYPE_Audio);
        EXPECT_EQ(type.subtype, c.subtype);
        EXPECT_EQ(type.cbFormat, 18u);
        EXPECT_EQ(type.bTemporalCompression, c.kind != RECEIVER_AUDIO_PCM);
        const WAVEFORMATEX* format = WaveFormatOf(type);
        ASSERT_TRUE(format);
        EXPECT_EQ(format->wFormatTag, c.tag);
        EXPECT_EQ(format->wBitsPerSample, c.offeredBits);
        EXPECT_EQ(format->nBlockAlign, c.channels * c.offeredBits / 8);
        EXPECT_EQ(format->nAvgBytesPerSec, c.bytesPerSecond);
        EXPECT_EQ(receiver->Pin().QueryAccept(&type), S_OK);
    }
}

TEST(NetReceiver, APausedLiveSourceCannotCue) {
    const auto receiver = MakeCom<CFilterNetReceiver>();
    FILTER_STATE state{};
    EXPECT_EQ(receiver->GetState(0, &state), S_OK);
    ASSERT_EQ(receiver->Pause(), S_OK);
    EXPECT_EQ(receiver->GetState(0, &state), VFW_S_CANT_CUE);
    EXPECT_EQ(state, State_Paused);
    // Unconnected, it gives no buffer and sends nothing.
    EXPECT_EQ(receiver->GetFrameBuffer(), 0u);
    EXPECT_EQ(receiver->DeliverStreamFrame(kFillerFrame, 0), RECEIVER_NO_BUFFER);
    EXPECT_EQ(receiver->SetBaseTime(-1), E_FAIL);
    receiver->Stop();
}

}  // namespace
