// What the Direct3D 9 presenter draws: the picture on one quad that fills the target.
#pragma once

#include <d3d9.h>

#include <cstdint>

#include "platform/com.h"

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

// Holds the device objects of the scene; the presenter's lock guards every call.
class CPlaneScene {
public:
    // Sets the device's states and makes the quad's buffer. Called again for each new device and
    // target, because a new swap chain or device starts from the default states.
    HRESULT Init(IDirect3DDevice9* device);
    // Clears the target, draws the area of the texture over all of it and what lies on top.
    HRESULT DrawScene(IDirect3DDevice9* device, IDirect3DTexture9* texture, const TextureArea& area);
    // Lets go of the device, which is about to be replaced.
    void Release();

    // White, as the window is before the first picture.
    static constexpr D3DCOLOR kBackground = 0xFFFFFFFF;

private:
    // The region covers are drawn here, blended over the picture; the blending is already on.
    HRESULT DrawCovers(IDirect3DDevice9&) { return S_OK; }
    HRESULT DrawPicture(IDirect3DDevice9& device, IDirect3DTexture9& texture);

    ComPtr<IDirect3DDevice9> m_pDevice;
    ComPtr<IDirect3DVertexBuffer9> m_pQuadBuffer;
};
