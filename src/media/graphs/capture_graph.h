#pragma once

// The graph that records the live stream into MP4 files.
class CCaptureGraph {
public:
    CCaptureGraph() = default;
    CCaptureGraph(const CCaptureGraph&) = delete;
    CCaptureGraph& operator=(const CCaptureGraph&) = delete;
    ~CCaptureGraph() = default;
};
