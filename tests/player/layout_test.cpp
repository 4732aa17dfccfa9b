// What hosts see of the player besides its virtual table: the data members in their published
// order, and the mouse-editing steps that a host may call itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "host/host_player.h"

namespace {

// Deriving from the player gives access to its protected members, which Offsets needs for their
// addresses. The using declaration opens the picture format to the tests as well, as they have to
// set its size.
class LayoutPlayer final : public HostPlayer {
public:
    using CVKCameraBase::m_videoFormat;

    // Each member's distance from the start of the object, in the order that hosts rely on.
    std::vector<std::pair<const char*, ptrdiff_t>> Offsets() const {
        // The distance is measured on a live object, because offsetof is only conditionally
        // supported for a class with virtual functions. Both addresses are taken as char pointers,
        // so the difference is in bytes.
        const auto at = [this](const void* member) {
            return static_cast<const char*>(member) - reinterpret_cast<const char*>(this);
        };
// Pairs the member's name with its distance, so that a failure can say which two members are out
// of order. Taking the address works alike for numbers, arrays and structures, since `at` accepts
// a pointer to anything.
#define VK_AT(member) std::pair<const char*, ptrdiff_t>(#member, at(&member))
        // The order of this list is the expectation itself: it must follow the order that hosts
        // were built against, not be rearranged to match a changed class. A member that is renamed
        // or removed stops the test from compiling.
        return {
            VK_AT(m_hWnd),
            VK_AT(m_hVideoWnd),
            VK_AT(m_bCloudChannels),
            VK_AT(m_szIp),
            VK_AT(m_szStaticIp),
            VK_AT(m_szPppoeIp),
            VK_AT(m_szUserAgent),
            VK_AT(m_nPort),
            VK_AT(m_nHttpInnerPort),
            VK_AT(m_nHttpExtPort),
            VK_AT(m_nSpeakerPort),
            VK_AT(m_szUser),
            VK_AT(m_szPassword),
            VK_AT(m_szOriginalPwd),
            VK_AT(m_szMd5Password),
            VK_AT(m_bMultipartPreview),
            VK_AT(m_bCloud),
            VK_AT(m_szCloudUser),
            VK_AT(m_szCloudToken),
            VK_AT(m_szCloudMac),
            VK_AT(m_szCloudIp),
            VK_AT(m_szCloudDns),
            VK_AT(m_nCloudTimeout),
            VK_AT(m_szDeviceCommand),
            VK_AT(m_nTimeout),
            VK_AT(m_szDevName),
            VK_AT(m_bCloudEvent1),
            VK_AT(m_bCloudEvent2),
            VK_AT(m_nRtspPort),
            VK_AT(m_nRtspInnerPort),
            VK_AT(m_nRtspExtPort),
            VK_AT(m_nMotionDetecArrLen),
            VK_AT(m_pLiveVideoSock),
            VK_AT(m_pLiveAudioSock),
            VK_AT(m_pSpeakSock),
            VK_AT(m_pPreviewGraph),
            VK_AT(m_pCaptureGraph),
            VK_AT(m_pSpeakGraph),
            VK_AT(m_bSpeakRequested),
            VK_AT(m_bSpeaking),
            VK_AT(m_nMicMissCount),
            VK_AT(m_nSpeakerSampleRate),
            VK_AT(m_nDisplayWidth),
            VK_AT(m_nDisplayHeight),
            VK_AT(m_nStreamType),
            VK_AT(m_nAudioStreamType),
            VK_AT(m_nStreamResolution),
            VK_AT(m_nSpeakStreamType),
            VK_AT(m_videoFormat),
            VK_AT(m_nConnectionType),
            VK_AT(m_nChannel),
            VK_AT(m_nMotionDetectionMode),
            VK_AT(m_nAuthType),
            VK_AT(m_nAudioVolume),
            VK_AT(m_nOSDArg5),
            VK_AT(m_nOSDFontSize),
            VK_AT(m_osdTitles),
            VK_AT(m_bOSDPicked),
            VK_AT(m_osdTime),
            VK_AT(m_nErrorState),
            VK_AT(m_bReconnectTimer),
            VK_AT(m_dZoom),
            VK_AT(m_bFullScreen),
            VK_AT(m_nFluencyMode),
            VK_AT(m_bFluencyChosen),
            VK_AT(m_hBrowserFrame),
            VK_AT(m_szStorageRoot),
            VK_AT(m_szRecordFile),
            VK_AT(m_szSnapshotFile),
            VK_AT(m_szVideoDir),
            VK_AT(m_szPictureDir),
            VK_AT(m_szPlaybackVideoDir),
            VK_AT(m_szPlaybackPictureDir),
            VK_AT(m_szDownloadVideoDir),
            VK_AT(m_szDownloadPictureDir),
            VK_AT(m_bRecording),
            VK_AT(m_nRecordSeconds),
            VK_AT(m_hHeldModule),
            VK_AT(m_ptPress),
            VK_AT(m_ptOSDDragOffset),
            VK_AT(m_ptZoomDrag),
            VK_AT(m_hRecordThread),
            VK_AT(m_hDeviceCtrlThread),
            VK_AT(m_bDigitalZoomOn),
            VK_AT(m_bOSDEditable),
            VK_AT(m_bRegionCoverOn),
            VK_AT(m_bROIOn),
            VK_AT(m_bMDOccludeOn),
            VK_AT(m_bRegionInvasionOn),
            VK_AT(m_bBorderDetectionOn),
            VK_AT(m_bOverLineDetectionOn),
            VK_AT(m_nScaleX),
            VK_AT(m_nScaleY),
            VK_AT(m_bRegionCoverPTZOn),
            VK_AT(m_nRegionCoverPTZLimit),
            VK_AT(m_bAreaCompensationOn),
            VK_AT(m_bWhiteBalanceOn),
            VK_AT(m_nACWBActive),
            VK_AT(m_nACColumns),
            VK_AT(m_nACRows),
            VK_AT(m_nWBColumns),
            VK_AT(m_nWBRows),
            VK_AT(m_nEditState),
            VK_AT(m_nCurRegion),
            VK_AT(m_aEditRef),
            VK_AT(m_aAreaDrawn),
            VK_AT(m_ptACWBPress),
            VK_AT(m_aShapePoints),
            VK_AT(m_bShapeInProgress),
            VK_AT(m_ptShapePress),
            VK_AT(m_nShapePoints),
            VK_AT(m_nDetectDirection),
            VK_AT(m_nPlayMode),
            VK_AT(m_pPlaybackSock),
            VK_AT(m_nClientId),
            VK_AT(m_nStartTime),
            VK_AT(m_szPlaybackScale),
            VK_AT(m_szPlaybackType),
            VK_AT(m_bDeviceSpeed),
            VK_AT(m_nSizeState),
            VK_AT(m_nBrowserType),
            VK_AT(m_pszModuleName),
            VK_AT(m_pDownloadSock),
            VK_AT(m_nDownloadSize),
            VK_AT(m_nDownloadType),
            VK_AT(m_nDownloadEventType),
            VK_AT(m_nDownloadStart),
            VK_AT(m_nDownloadEnd),
            VK_AT(m_nPictureTime),
            VK_AT(m_szDownloadFile),
            VK_AT(m_szFileId),
            VK_AT(m_nGridColumns),
            VK_AT(m_nGridRows),
            VK_AT(m_bEditEnabled),
            VK_AT(m_bIllegalStatus),
            VK_AT(m_bHighlight),
            VK_AT(m_b3DPositionOn),
            VK_AT(m_bRegionFocusOn),
            VK_AT(m_bRegionExposeOn),
            VK_AT(m_bAutoVbr),
            VK_AT(m_pUploadSock),
        };
#undef VK_AT
    }
};

// Hosts reach these members by their distance from the start of the object, so a member moved in
// the class would make an already built host read the wrong one without any error.
TEST(PlayerLayout, TheDataMembersComeFirstAndInTheirPublishedOrder) {
    const LayoutPlayer player;
    // The first distance has to equal one pointer: 4 bytes in a 32-bit build, 8 in a 64-bit one.
    // Anything placed ahead of the first member, such as a new base class with data, would push it
    // further.
    const auto offsets = player.Offsets();
    // Only the pointer to the virtual table comes before the first of them.
    EXPECT_EQ(offsets.front().second, static_cast<ptrdiff_t>(sizeof(void*))) << offsets.front().first;
    // Compares neighbours only. Each distance must be strictly greater than the one before, which
    // puts the whole list in order by transitivity. Exact distances are not checked, so the same
    // list serves builds with different pointer sizes and padding.
    for (size_t i = 1; i < offsets.size(); ++i) {
        EXPECT_LT(offsets[i - 1].second, offsets[i].second)
            << offsets[i - 1].first << " and " << offsets[i].first;
    }
}

// A host may call these steps at any time, also before a preview has been started. The player here
// is freshly made and has no graph to draw on, so each step has to return 0 and must not reach
// through a missing one.
TEST(PlayerLayout, TheMouseStepsDoNothingWithoutAGraph) {
    LayoutPlayer player;
    const POINT at{10, 10};
    // The steps share one signature, so the list has a single pointer-to-member type and one loop
    // can call them all. They also share one player, so each runs after whatever the earlier ones
    // left in it.
    for (const auto step :
         {&CVKCameraBase::RectLButtonDown, &CVKCameraBase::RectMouseMove, &CVKCameraBase::RectPTZLButtonDown,
          &CVKCameraBase::RectPTZLMouseMove, &CVKCameraBase::OSDLButtonDown, &CVKCameraBase::OSDMouseMove,
          &CVKCameraBase::RegionInvasLButtonDown, &CVKCameraBase::RegionInvasLButtonDownNew,
          &CVKCameraBase::BorderDetectLButtonDown, &CVKCameraBase::BorderDetectLButtonDownNew,
          &CVKCameraBase::InvasionMouseMove, &CVKCameraBase::BorderDetectMouseMove,
          &CVKCameraBase::MDLButtonDown, &CVKCameraBase::MDMouseMove}) {
        EXPECT_EQ((player.*step)(at), 0);
    }
}

// The two helpers tested here turn raw mouse positions into picture coordinates: one orders and
// clamps the corners of a dragged rectangle, the other shifts a box of fixed size back into view.
TEST(PlayerLayout, TheGeometryStepsKeepPointsInsideThePicture) {
    LayoutPlayer player;
    // The bounds come from the picture format, which no stream has filled in here, so the test
    // sets it. All expected numbers below follow from 1280 by 720.
    player.m_videoFormat.width = 1280;
    player.m_videoFormat.height = 720;
    POINT start{}, end{};
    // The drag runs from the upper right to the lower left, with its first corner outside the
    // picture. Per axis, start gets the smaller value and end the larger: x has 1300 and 100,
    // giving 100 and 1300 cut to 1280; y has -5 and 400, giving 0 and 400. Start therefore mixes x
    // from one corner with y from the other.
    player.calcStartEndPos({1300, -5}, {100, 400}, &start, &end);
    // The literals are long because the fields of a POINT are, and the two pairs should have the
    // same type.
    EXPECT_EQ(std::pair(start.x, start.y), std::pair(100L, 0L));
    EXPECT_EQ(std::pair(end.x, end.y), std::pair(1280L, 400L));

    // Each row gives a wanted position, the box size and the resulting position. In the first, x
    // rises from -3 to 0 and y drops from 700 to 720 - 100 = 620. In the second, x drops from 1100
    // to 1280 - 200 = 1080 and y rises from -1 to 0. The third fits already and must stay where it
    // is.
    const struct {
        int x, y, width, height, placedX, placedY;
    } boxes[] = {
        {-3, 700, 200, 100, 0, 620},
        {1100, -1, 200, 100, 1080, 0},
        {500, 300, 200, 100, 500, 300},
    };
    for (const auto& box : boxes) {
        int x = box.x, y = box.y;
        // The position is changed in place, hence the copies. The size is passed by value, so a
        // box is moved and not shrunk.
        player.calcRegionPos(&x, &y, box.width, box.height);
        EXPECT_EQ(std::pair(x, y), std::pair(box.placedX, box.placedY)) << box.x << ", " << box.y;
    }
}

}  // namespace
