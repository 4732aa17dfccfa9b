/*
 * Checks the media type that the receiver's pin offers for each codec. Every case makes a new
 * receiver, so no setting carries over, sets the codec and format, and then asks the pin for its
 * type through OfferedType. The same type goes back to QueryAccept, since a pin that refused its
 * own offer could not be connected with it.
 */
#include "media/filters/buf_receiver.h"

#include <gtest/gtest.h>
#include <mmreg.h>

#include "core/media_types.h"
#include "media/filters/offered_type.h"

namespace {

// The encoder learns H.265 from its own settings, so both NAL-unit codecs travel as H.264.
TEST(BufReceiver, OffersTheVideoTypeOfItsCodec) {
    const struct {
        VideoCodecType codec;
        DWORD fourcc;
    } cases[] = {
        {VIDEO_CODEC_H264, MAKEFOURCC('H', '2', '6', '4')},
        {VIDEO_CODEC_H265, MAKEFOURCC('H', '2', '6', '4')},
        {VIDEO_CODEC_MJPEG, MAKEFOURCC('M', 'J', 'P', 'G')},
    };
    for (const auto& c : cases) {
        const auto receiver = MakeCom<CFilterBufReceiver>();
        receiver->SetVideoCodec(c.codec);
        receiver->Pin().m_nWidth = 642;
        receiver->Pin().m_nHeight = 480;
        const CMediaType type = OfferedType(receiver->Pin());
        EXPECT_EQ(type.subtype, SubtypeFromFourcc(c.fourcc));
        const VIDEOINFOHEADER* info = VideoInfoOf(type);
        // Ends the test here if the type has no video format block, before the header is read
        // through the pointer.
        ASSERT_TRUE(info);
        EXPECT_EQ(info->bmiHeader.biCompression, c.fourcc);
        EXPECT_EQ(info->bmiHeader.biBitCount, 24);
        EXPECT_EQ(info->bmiHeader.biHeight, 480);
        // QueryAccept reports a refusal as S_FALSE, which is a success code, so SUCCEEDED would
        // not notice it.
        EXPECT_EQ(receiver->Pin().QueryAccept(&type), S_OK);
    }
}

// Unlike the preview's receiver, it hands the stream's own bits on: the encoder stores them.
TEST(BufReceiver, OffersTheAudioTypeOfItsCodec) {
    // MPEG and G.726 carry the same format tag, so the subtype is what tells them apart. The 4
    // bits of G.726 are the size of one code and must arrive unchanged.
    const struct {
        AudioCodecType codec;
        AudioFormatInfo format;
        GUID subtype;
        WORD tag;
    } cases[] = {
        {AUDIO_CODEC_PCM, {.channels = 1, .sampleRate = 8000, .bits = 8}, MEDIASUBTYPE_PCM, WAVE_FORMAT_PCM},
        {AUDIO_CODEC_MPEG,
         {.channels = 2, .sampleRate = 16000, .bits = 16},
         MEDIASUBTYPE_CamMpegAudio,
         WAVE_FORMAT_MPEG},
        {AUDIO_CODEC_G726,
         {.channels = 1, .sampleRate = 8000, .bits = 4},
         MEDIASUBTYPE_CamAudio,
         WAVE_FORMAT_MPEG},
    };
    for (const auto& c : cases) {
        const auto receiver = MakeCom<CFilterBufReceiver>();
        // Turns the receiver to audio, so that the offer follows the audio codec and format set
        // below.
        receiver->SetVideoFlag(false);
        receiver->SetAudioCodec(c.codec);
        receiver->Pin().SetAudioFormat(c.format);
        const CMediaType type = OfferedType(receiver->Pin());
        EXPECT_EQ(type.subtype, c.subtype);
        const WAVEFORMATEX* format = WaveFormatOf(type);
        ASSERT_TRUE(format);
        EXPECT_EQ(format->wFormatTag, c.tag);
        EXPECT_EQ(format->nChannels, c.format.channels);
        EXPECT_EQ(format->nSamplesPerSec, c.format.sampleRate);
        EXPECT_EQ(format->wBitsPerSample, c.format.bits);
        EXPECT_EQ(receiver->Pin().QueryAccept(&type), S_OK);
    }
}

}  // namespace
