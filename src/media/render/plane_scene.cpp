#include "media/render/plane_scene.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

// Clip space as a triangle strip, the texture upright on it.
std::array<SceneVertex, 4> MakeQuad(const TextureArea& area) {
    return {{
        {-1, 1, 0, kOpaqueWhite, area.left, area.top},
        {-1, -1, 0, kOpaqueWhite, area.left, area.bottom},
        {1, 1, 0, kOpaqueWhite, area.right, area.top},
        {1, -1, 0, kOpaqueWhite, area.right, area.bottom},
    }};
}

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
    return SetAll<D3DTEXTURESTAGESTATETYPE>(stage, {
                                                       {D3DTSS_COLORARG1, D3DTA_TEXTURE},
                                                       {D3DTSS_COLOROP, D3DTOP_SELECTARG1},
                                                       {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
                                                       {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
                                                       {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
                                                   });
}

HRESULT Fill(IDirect3DVertexBuffer9& buffer, const void* vertices, UINT size) {
    void* data = nullptr;
    if (const HRESULT result = buffer.Lock(0, 0, &data, 0); FAILED(result)) return result;
    std::memcpy(data, vertices, size);
    return buffer.Unlock();
}

}  // namespace

HRESULT CPlaneScene::Init(IDirect3DDevice9* device) {
    if (!device) return E_POINTER;
    m_pDevice = ComPtr(device);
    if (const HRESULT result = SetDeviceStates(*device); FAILED(result)) return result;
    m_pQuadBuffer.Reset();
    return device->CreateVertexBuffer(sizeof(SceneVertex) * 4, D3DUSAGE_WRITEONLY, kSceneVertexFormat,
                                      D3DPOOL_MANAGED, m_pQuadBuffer.Put(), nullptr);
}

void CPlaneScene::Release() {
    m_pQuadBuffer.Reset();
    m_pDevice.Reset();
}

HRESULT CPlaneScene::DrawScene(IDirect3DDevice9* device, IDirect3DTexture9* texture,
                               const TextureArea& area) {
    if (!device || !texture) return E_POINTER;
    if (!m_pQuadBuffer) return D3DERR_INVALIDCALL;
    const auto quad = MakeQuad(area);
    if (const HRESULT result = Fill(*m_pQuadBuffer, quad.data(), sizeof quad); FAILED(result)) return result;
    if (const HRESULT result = device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        FAILED(result))
        return result;
    if (const HRESULT result = device->BeginScene(); FAILED(result)) return result;

    // A scene that has begun must end, whatever failed inside it.
    HRESULT result = DrawPicture(*device, *texture);
    if (SUCCEEDED(result)) result = device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    if (SUCCEEDED(result)) result = DrawCovers(*device);
    if (const HRESULT off = device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE); SUCCEEDED(result))
        result = off;
    if (const HRESULT ended = device->EndScene(); SUCCEEDED(result)) result = ended;
    return result;
}

HRESULT CPlaneScene::DrawPicture(IDirect3DDevice9& device, IDirect3DTexture9& texture) {
    HRESULT result = SetTextureStage(device, texture);
    if (SUCCEEDED(result)) result = device.SetStreamSource(0, m_pQuadBuffer.Get(), 0, sizeof(SceneVertex));
    if (SUCCEEDED(result)) result = device.SetFVF(kSceneVertexFormat);
    if (SUCCEEDED(result)) result = device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    // The texture may go with its surface; the device must not keep it.
    if (const HRESULT unset = device.SetTexture(0, nullptr); SUCCEEDED(result)) result = unset;
    return result;
}
