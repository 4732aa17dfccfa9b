#pragma once

// The graph that captures and encodes the microphone for talk.
class CSpeakGraph {
public:
    CSpeakGraph() = default;
    CSpeakGraph(const CSpeakGraph&) = delete;
    CSpeakGraph& operator=(const CSpeakGraph&) = delete;
    ~CSpeakGraph() = default;
};
