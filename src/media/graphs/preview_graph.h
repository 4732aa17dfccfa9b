#pragma once

// The live or played-back picture and sound: a video graph and an audio graph.
class CPreviewGraph {
public:
    CPreviewGraph() = default;
    CPreviewGraph(const CPreviewGraph&) = delete;
    CPreviewGraph& operator=(const CPreviewGraph&) = delete;
    ~CPreviewGraph() = default;
};
