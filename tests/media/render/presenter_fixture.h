// What the presenters' graph tests share: the quarters' colours, and a graph from a pushed source to
// a renderer in renderless mode with one of our presenters, configured as the preview graph does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "media/graphs/filter_ctrl.h"
#include "media/graphs/graph_ctrl.h"
#include "media/render/push_source.h"
#include "platform/com.h"

inline constexpr Rgb kRed{220, 40, 40};
inline constexpr Rgb kGreen{40, 200, 60};
inline constexpr Rgb kBlue{40, 60, 220};
inline constexpr Rgb kYellow{230, 220, 50};

template <class Presenter>
class PresenterFixture : public testing::Test {
protected:
    // Source → renderer; `install` sets the renderer's mode and installs the presenter before the
    // renderer joins the graph, which then runs.
    void BuildGraph(int width, int height, bool rgb, const CLSID& renderer, const wchar_t* name,
                    const std::function<void()>& install) {
        m_graph = CGraphCtrl::Create();
        ASSERT_TRUE(m_graph);
        m_source = MakeCom<CPushSource>(width, height, rgb);
        ASSERT_EQ(m_graph->AddFilter(m_source.Get(), L"Source"), S_OK);
        m_renderer.emplace(*m_graph, renderer, L"Video Renderer");
        ASSERT_EQ(m_renderer->CreateInstance(), S_OK);
        ASSERT_NO_FATAL_FAILURE(install());
        ASSERT_EQ(m_graph->AddFilter(m_renderer->Filter(), name), S_OK);
        ASSERT_EQ(m_graph->ConnectFilters(m_source.Get(), m_renderer->Filter()), S_OK);
        ASSERT_TRUE(SUCCEEDED(m_graph->RunGraph()));
    }

    // The renderer goes before the presenter, which the fixture keeps.
    void ReleaseGraph() {
        if (m_graph) m_graph->StopGraph();
        m_graph.reset();
        m_renderer.reset();
        m_source.Reset();
    }

    // Declared first, it goes last: the renderer and the presenter must be let go while COM still
    // runs on this thread, whose graph would otherwise end it.
    ComApartment m_apartment;
    std::unique_ptr<CGraphCtrl> m_graph;
    ComPtr<CPushSource> m_source;
    std::optional<CFilterCtrl> m_renderer;
    ComPtr<Presenter> m_presenter;
};
