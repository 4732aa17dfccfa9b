/*
 * Checks that conversion to ANSI text brings in no quote character, and that a worker can be
 * stopped during a wait and then started again.
 */
#include <gtest/gtest.h>

#include "platform/com.h"
#include "platform/text.h"
#include "platform/worker.h"

namespace {

TEST(Text, AnsiNeverTurnsALookAlikeIntoAQuote) {
    // U+FF02 is the fullwidth quotation mark, which a best-fit conversion would turn into a plain
    // quote.
    EXPECT_EQ(ToAnsi(L"a\uFF02b").find('"'), std::string::npos);
    EXPECT_EQ(FromAnsi(ToAnsi(L"admin")), L"admin");
}

TEST(Worker, StopEndsAWaitAndAllowsANewStart) {
    Worker worker;
    Signal never;
    int runs = 0;
    for (int round = 0; round < 2; ++round) {
        // A wait that ends without the signal returns false and adds 1, so two rounds must give 2.
        ASSERT_TRUE(worker.Start([&] { runs += worker.WaitFor(never) ? 0 : 1; }));
        EXPECT_TRUE(worker.IsRunning());
        worker.Stop();
    }
    EXPECT_EQ(runs, 2);
}

}  // namespace
