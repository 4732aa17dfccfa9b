// What the Direct3D 9 presenter draws: the picture on one quad that fills the target.
#pragma once

#include <d3d9.h>

#include <array>
#include <cstdint>

#include "media/overlay/region_overlay.h"
#include "platform/com.h"
#include "platform/sync.h"

struct SceneVertex {
    float x, y, z;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(SceneVertex) == 24);

inline constexpr DWORD kSceneVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The part of a texture that fills the target, in texture coordinates.
struct TextureArea {
    float left = 0;
    float top = 0;
    float right = 1;
    float bottom = 1;
};

// Holds the device objects of the scene; the presenter's lock guards every call but the covers',
// which the region model writes on the window thread under a lock of their own.
class CPlaneScene final : public ICoverScene {
public:
    // Sets the device's states and makes the quad's buffer. Called again for each new device and
    // target, because a new swap chain or device starts from the default states.
    HRESULT Init(IDirect3DDevice9* device);
    // Clears the target, draws the area of the texture over all of it and what lies on top.
    HRESULT DrawScene(IDirect3DDevice9* device, IDirect3DTexture9* texture, const TextureArea& area);
    // Draws what lies on top of a picture that is already in the target.
    HRESULT DrawOver(IDirect3DDevice9* device);
    // Lets go of the device, which is about to be replaced.
    void Release();

    // White, as the window is before the first picture.
    static constexpr D3DCOLOR kBackground = 0xFFFFFFFF;
    // Light blue, a quarter opaque: what lies under a cover stays visible.
    static constexpr D3DCOLOR kCoverColour = 0x4455CCFF;

    void SetCoversOn() override;
    void SetCover(int index, const std::array<Point, 4>& corners, bool selected) override;
    void ClearCover(int index) override;
    void SetVideoSize(int width, int height) override;
    void SetCoverScale(int scaleX, int scaleY) override;

private:
    struct CoverRecord {
        bool used = false;
        bool selected = false;
        std::array<float, 8> points{};  // in window pixels
    };

    // The covers are drawn here, blended over the picture; the blending is already on.
    HRESULT DrawCovers(IDirect3DDevice9& device);
    HRESULT DrawPicture(IDirect3DDevice9& device, IDirect3DTexture9& texture);
    // One scene: the texture, when there is one, and the covers over it.
    HRESULT DrawLayers(IDirect3DDevice9& device, IDirect3DTexture9* texture);
    // Two triangles for each cover, in clip space. Call under m_csCovers.
    size_t BuildCoverVertices();

    ComPtr<IDirect3DDevice9> m_pDevice;
    ComPtr<IDirect3DVertexBuffer9> m_pQuadBuffer;
    ComPtr<IDirect3DVertexBuffer9> m_pCoverBuffer;

    CCritSec m_csCovers;  // guards what follows
    bool m_bCoversOn = false;
    std::array<CoverRecord, kRegionTableSize> m_covers{};
    std::array<SceneVertex, 6 * kRegionTableSize> m_coverVertices{};
    int m_nVideoWidth = 0;
    int m_nVideoHeight = 0;
    float m_fCoverScaleX = 1;  // window pixels for each video pixel
    float m_fCoverScaleY = 1;
};
