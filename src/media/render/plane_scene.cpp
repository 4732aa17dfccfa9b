/*
 * Draws one picture as a textured quad and lays translucent four-cornered covers over it. Init
 * must run before DrawScene, because it sets the device states and makes the quad's vertex buffer.
 * DrawScene clears the target and draws picture and covers, while DrawOver adds only the covers to
 * a target that already holds the picture; both go through DrawLayers. The setters for covers,
 * video size and scale only store values under m_csCovers, and the next drawing turns them into
 * vertices.
 */
#include "media/render/plane_scene.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

// Clip space as a triangle strip, the texture upright on it.
std::array<SceneVertex, 4> MakeQuad(const TextureArea& area) {
    // The strip's triangles are corners 0-1-2 and 1-2-3, so the order matters. Clip space has y =
    // 1 at the top while texture rows count downwards, which is why area.top goes with y = 1.
    return {{
        {-1, 1, 0, kOpaqueWhite, area.left, area.top},
        {-1, -1, 0, kOpaqueWhite, area.left, area.bottom},
        {1, 1, 0, kOpaqueWhite, area.right, area.top},
        {1, -1, 0, kOpaqueWhite, area.right, area.bottom},
    }};
}

// Stops at the first failure, with the states before it already set. Callers name State
// themselves, as it cannot be deduced from the nested braces.
template <class State, class Setter>
HRESULT SetAll(Setter set, std::initializer_list<std::pair<State, DWORD>> states) {
    for (const auto& [state, value] : states) {
        if (const HRESULT result = set(state, value); FAILED(result)) return result;
    }
    return S_OK;
}

HRESULT SetDeviceStates(IDirect3DDevice9& device) {
    const auto render = [&](D3DRENDERSTATETYPE state, DWORD value) {
        return device.SetRenderState(state, value);
    };
    // No culling, because a cover's corners may run either way round. Blending weighs the new
    // pixel by its alpha and the old one by the remainder, and the alpha test drops pixels whose
    // alpha is 0.
    const HRESULT result = SetAll<D3DRENDERSTATETYPE>(render, {
                                                                  {D3DRS_CULLMODE, D3DCULL_NONE},
                                                                  {D3DRS_LIGHTING, FALSE},
                                                                  {D3DRS_ALPHABLENDENABLE, TRUE},
                                                                  {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                                                  {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                                                                  {D3DRS_BLENDOP, D3DBLENDOP_ADD},
                                                                  {D3DRS_ALPHATESTENABLE, TRUE},
                                                                  {D3DRS_ALPHAREF, 0},
                                                                  {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
                                                              });
    if (FAILED(result)) return result;
    const auto sampler = [&](D3DSAMPLERSTATETYPE state, DWORD value) {
        return device.SetSamplerState(0, state, value);
    };
    // Clamping keeps linear filtering at the picture's edge from mixing in pixels of the opposite
    // edge.
    return SetAll<D3DSAMPLERSTATETYPE>(sampler, {
                                                    {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
                                                    {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
                                                    {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
                                                    {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
                                                    {D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
                                                });
}

HRESULT SetTextureStage(IDirect3DDevice9& device, IDirect3DTexture9& texture) {
    if (const HRESULT result = device.SetTexture(0, &texture); FAILED(result)) return result;
    const auto stage = [&](D3DTEXTURESTAGESTATETYPE state, DWORD value) {
        return device.SetTextureStageState(0, state, value);
    };
    // Colour comes from the texture alone. Its alpha is multiplied by the vertex alpha, which is
    // full for the quad, so the texture's own alpha remains.
    return SetAll<D3DTEXTURESTAGESTATETYPE>(stage, {
                                                       {D3DTSS_COLORARG1, D3DTA_TEXTURE},
                                                       {D3DTSS_COLOROP, D3DTOP_SELECTARG1},
                                                       {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
                                                       {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
                                                       {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
                                                   });
}

// Locks the entire buffer and writes from its start, so size must not exceed what the buffer was
// created with.
HRESULT Fill(IDirect3DVertexBuffer9& buffer, const void* vertices, UINT size) {
    void* data = nullptr;
    if (const HRESULT result = buffer.Lock(0, 0, &data, 0); FAILED(result)) return result;
    std::memcpy(data, vertices, size);
    return buffer.Unlock();
}

}  // namespace

// May be called repeatedly for the same device: the states are set again and the quad buffer is
// remade. The cover buffer is kept, so a change of device needs Release first.
HRESULT CPlaneScene::Init(IDirect3DDevice9* device) {
    if (!device) return E_POINTER;
    m_pDevice = ComPtr(device);
    if (const HRESULT result = SetDeviceStates(*device); FAILED(result)) return result;
    m_pQuadBuffer.Reset();
    return device->CreateVertexBuffer(sizeof(SceneVertex) * 4, D3DUSAGE_WRITEONLY, kSceneVertexFormat,
                                      D3DPOOL_MANAGED, m_pQuadBuffer.Put(), nullptr);
}

// Buffers hold on to the device that made them, so they must go before it can be destroyed. The
// cover records stay and are drawn again on the next device.
void CPlaneScene::Release() {
    m_pQuadBuffer.Reset();
    m_pCoverBuffer.Reset();
    m_pDevice.Reset();
}

HRESULT CPlaneScene::DrawScene(IDirect3DDevice9* device, IDirect3DTexture9* texture,
                               const TextureArea& area) {
    if (!device || !texture) return E_POINTER;
    // There is no quad until Init has succeeded.
    if (!m_pQuadBuffer) return D3DERR_INVALIDCALL;
    const auto quad = MakeQuad(area);
    // Refilled for each picture, since the area changes with the zoom and the surface size.
    if (const HRESULT result = Fill(*m_pQuadBuffer, quad.data(), sizeof quad); FAILED(result)) return result;
    if (const HRESULT result = device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        FAILED(result))
        return result;
    return DrawLayers(*device, texture);
}

HRESULT CPlaneScene::DrawOver(IDirect3DDevice9* device) {
    if (!device) return E_POINTER;
    // No clear here, as it would wipe the picture already in the target.
    return DrawLayers(*device, nullptr);
}

// A null texture means covers only. The first error is the one returned, but the steps that
// restore the device still run after it.
HRESULT CPlaneScene::DrawLayers(IDirect3DDevice9& device, IDirect3DTexture9* texture) {
    if (const HRESULT result = device.BeginScene(); FAILED(result)) return result;
    // A scene that has begun must end, whatever failed inside it.
    HRESULT result = texture ? DrawPicture(device, *texture) : S_OK;
    // Blending is switched on for the covers and off again after them, even when drawing them
    // failed.
    if (SUCCEEDED(result)) result = device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    if (SUCCEEDED(result)) result = DrawCovers(device);
    if (const HRESULT off = device.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE); SUCCEEDED(result))
        result = off;
    if (const HRESULT ended = device.EndScene(); SUCCEEDED(result)) result = ended;
    return result;
}

void CPlaneScene::SetCoversOn() {
    CAutoLock lock(m_csCovers);
    m_bCoversOn = true;
}

void CPlaneScene::SetCover(int index, const std::array<Point, 4>& corners, bool selected) {
    // An index outside the table is ignored without an error.
    if (index < 0 || index >= kRegionTableSize) return;
    CAutoLock lock(m_csCovers);
    CoverRecord& cover = m_covers[index];
    cover.used = true;
    cover.selected = selected;
    for (size_t i = 0; i < corners.size(); ++i) {
        // Points are stored as x, y pairs, already multiplied by the scale in force now.
        // SetCoverScale therefore has to come before the covers that should use it.
        cover.points[2 * i] = static_cast<float>(corners[i].x) * m_fCoverScaleX;
        cover.points[2 * i + 1] = static_cast<float>(corners[i].y) * m_fCoverScaleY;
    }
}

void CPlaneScene::ClearCover(int index) {
    if (index < 0 || index >= kRegionTableSize) return;
    CAutoLock lock(m_csCovers);
    m_covers[index] = {};
}

void CPlaneScene::SetVideoSize(int width, int height) {
    CAutoLock lock(m_csCovers);
    m_nVideoWidth = width;
    m_nVideoHeight = height;
}

void CPlaneScene::SetCoverScale(int scaleX, int scaleY) {
    // Keeps zero out of the divisions below; the previous scale stays in force.
    if (scaleX <= 0 || scaleY <= 0) return;
    CAutoLock lock(m_csCovers);
    m_fCoverScaleX = 10000.0f / static_cast<float>(scaleX);
    m_fCoverScaleY = 10000.0f / static_cast<float>(scaleY);
}

// The caller must hold m_csCovers. Returns how many covers were written, which is 0 while the
// scaled video size is too small to halve.
size_t CPlaneScene::BuildCoverVertices() {
    const float halfWidth = static_cast<float>(static_cast<int>(m_nVideoWidth * m_fCoverScaleX) / 2);
    const float halfHeight = static_cast<float>(static_cast<int>(m_nVideoHeight * m_fCoverScaleY) / 2);
    if (halfWidth <= 0 || halfHeight <= 0) return 0;
    size_t count = 0;
    for (const CoverRecord& cover : m_covers) {
        if (!cover.used) continue;
        const auto vertex = [&](int corner) {
            // Maps scaled points to clip space, with the middle of the video at 0. With scaleX
            // 5000 the factor is 2, so in a video 640 wide the x of 100 is stored as 200,
            // halfWidth is 640, and the result is (200 - 640) / 640 = -0.6875. The y term is
            // reversed because clip space points upwards.
            const float x = (cover.points[2 * corner] - halfWidth) / halfWidth;
            const float y = (halfHeight - cover.points[2 * corner + 1]) / halfHeight;
            return SceneVertex{x, y, 0, kCoverColour, 0, 0};
        };
        // Packed by count and not by table index, so unused slots leave no gaps: the third used
        // cover starts at vertex 12.
        SceneVertex* out = &m_coverVertices[6 * count];
        // Two triangles that share the diagonal from corner 0 to corner 2.
        for (const int corner : {0, 1, 2, 2, 3, 0}) *out++ = vertex(corner);
        ++count;
    }
    return count;
}

HRESULT CPlaneScene::DrawCovers(IDirect3DDevice9& device) {
    size_t covers = 0;
    {
        // The lock spans building and copying the vertices, so a cover cannot change halfway
        // through. It ends before the drawing calls, which need only the buffer and the count.
        CAutoLock lock(m_csCovers);
        if (!m_bCoversOn) return S_OK;
        covers = BuildCoverVertices();
        if (covers == 0) return S_OK;
        // Made at first use, large enough for the whole vertex array, so it never has to grow when
        // covers are added.
        if (!m_pCoverBuffer) {
            const HRESULT made =
                device.CreateVertexBuffer(sizeof m_coverVertices, D3DUSAGE_WRITEONLY, kSceneVertexFormat,
                                          D3DPOOL_MANAGED, m_pCoverBuffer.Put(), nullptr);
            if (FAILED(made)) return made;
        }
        // Copies only the vertices in use. Older ones may remain behind them, but the draw call's
        // triangle count stops before those.
        if (const HRESULT result = Fill(*m_pCoverBuffer, m_coverVertices.data(),
                                        static_cast<UINT>(covers * 6 * sizeof(SceneVertex)));
            FAILED(result))
            return result;
    }
    // The covers' colour and alpha come from their vertices alone.
    HRESULT result = device.SetTexture(0, nullptr);
    const auto stage = [&](D3DTEXTURESTAGESTATETYPE state, DWORD value) {
        return device.SetTextureStageState(0, state, value);
    };
    if (SUCCEEDED(result))
        result = SetAll<D3DTEXTURESTAGESTATETYPE>(stage, {
                                                             {D3DTSS_COLORARG1, D3DTA_DIFFUSE},
                                                             {D3DTSS_COLOROP, D3DTOP_SELECTARG1},
                                                             {D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
                                                             {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
                                                         });
    if (SUCCEEDED(result)) result = device.SetStreamSource(0, m_pCoverBuffer.Get(), 0, sizeof(SceneVertex));
    if (SUCCEEDED(result)) result = device.SetFVF(kSceneVertexFormat);
    // Two triangles for each cover, matching the six vertices written for it.
    if (SUCCEEDED(result))
        result = device.DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(2 * covers));
    return result;
}

// Must run between BeginScene and EndScene, with the quad buffer already filled for this picture.
HRESULT CPlaneScene::DrawPicture(IDirect3DDevice9& device, IDirect3DTexture9& texture) {
    HRESULT result = SetTextureStage(device, texture);
    if (SUCCEEDED(result)) result = device.SetStreamSource(0, m_pQuadBuffer.Get(), 0, sizeof(SceneVertex));
    if (SUCCEEDED(result)) result = device.SetFVF(kSceneVertexFormat);
    if (SUCCEEDED(result)) result = device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    // The texture may go with its surface; the device must not keep it.
    if (const HRESULT unset = device.SetTexture(0, nullptr); SUCCEEDED(result)) result = unset;
    return result;
}
