/*
 * Checks which texts from the page are accepted for each place in a request where they may be put,
 * with a table of accepted and refused examples.
 */
#include "player/page_text.h"

#include <gtest/gtest.h>

namespace {

TEST(PageText, RefusesWhatWouldLeaveItsPlaceInARequest) {
    struct Case {
        const wchar_t* text;
        PageTextUse use;
        bool accepted;
    };
    // The refused characters depend on the use. A header value may hold quotes but no control
    // characters, so a line break cannot begin another header. Quoted text may hold letters beyond
    // ASCII but no quote, backslash or line break. A host may not bring a port, path, user or
    // space, though an empty one is accepted.
    const Case cases[] = {
        {L"any \"thing\"\r\n", PageTextUse::kAny, true},
        {L"Mozilla/5.0 (Windows; \"x\")", PageTextUse::kHeaderValue, true},
        {L"agent\r\nX-Injected: 1", PageTextUse::kHeaderValue, false},
        {L"tab\there", PageTextUse::kHeaderValue, false},
        {L"delete\x7F", PageTextUse::kHeaderValue, false},
        {L"admin 管理员", PageTextUse::kQuoted, true},
        {L"ad\"min", PageTextUse::kQuoted, false},
        {L"ad\\min", PageTextUse::kQuoted, false},
        {L"line\nend", PageTextUse::kQuoted, false},
        {L"192.168.1.10", PageTextUse::kHost, true},
        {L"camera-3.example", PageTextUse::kHost, true},
        {L"host:8080", PageTextUse::kHost, false},
        {L"host/path", PageTextUse::kHost, false},
        {L"user@host", PageTextUse::kHost, false},
        {L"two words", PageTextUse::kHost, false},
        {L"", PageTextUse::kHost, true},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(IsAcceptedPageText(each.text, each.use), each.accepted) << static_cast<int>(each.use);
    }
}

}  // namespace
