#pragma once

#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

namespace qn::test {

// The bound of every wait: no machine is that slow, it only ends a wait that would hang.
inline constexpr int kHangGuardMs = 60000;

// Runs the event loop until done() holds. Its result is asserted (ASSERT_TRUE(WaitUntil(...))):
// a condition that never comes true fails the test.
template <typename Condition>
[[nodiscard]] ::testing::AssertionResult WaitUntil(Condition done, int guardMs = kHangGuardMs)
{
    if (QTest::qWaitFor(done, guardMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not so after " << guardMs << " ms";
}

// Runs the event loop until value() equals expected; a failure tells the value last seen.
template <typename Value, typename Expected>
[[nodiscard]] ::testing::AssertionResult WaitUntilEquals(
    Value value, const Expected& expected, int guardMs = kHangGuardMs)
{
    auto last = value();
    if (QTest::qWaitFor(
            [&] {
                last = value();
                return last == expected;
            },
            guardMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "still " << ::testing::PrintToString(last) << " after " << guardMs
                                         << " ms, not " << ::testing::PrintToString(expected);
}

} // namespace qn::test
