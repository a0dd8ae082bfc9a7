#pragma once

// Read before every test source (the test build forces it in). QTest's check macros (QVERIFY,
// QCOMPARE, QTRY_..., QFAIL, QSKIP) end the function they stand in with a plain return, which a
// GoogleTest test takes for a pass: a condition that never comes true would pass unseen. Where
// QtTest can be included, they are replaced by a stop of the build; QTest's events, waits
// (qWaitFor, qWaitForWindowExposed) and signal spies stay. Waits go through testutil/Wait.h,
// their result asserted.
#if __has_include(<QtTest/qtestcase.h>)
#include <QtTest/qtestcase.h>

#define QN_REFUSED_QTEST_CHECK(...)                                                                          \
    static_assert(false,                                                                                     \
        "QTest's check macros return from a gtest test without failing it: use gtest's checks, and "         \
        "for a wait ASSERT_TRUE(qn::test::WaitUntil(...)) from testutil/Wait.h")
#undef QVERIFY
#define QVERIFY QN_REFUSED_QTEST_CHECK
#undef QVERIFY2
#define QVERIFY2 QN_REFUSED_QTEST_CHECK
#undef QFAIL
#define QFAIL QN_REFUSED_QTEST_CHECK
#undef QSKIP
#define QSKIP QN_REFUSED_QTEST_CHECK
#undef QEXPECT_FAIL
#define QEXPECT_FAIL QN_REFUSED_QTEST_CHECK
#undef QTEST
#define QTEST QN_REFUSED_QTEST_CHECK
#undef QCOMPARE
#define QCOMPARE QN_REFUSED_QTEST_CHECK
#undef QCOMPARE_EQ
#define QCOMPARE_EQ QN_REFUSED_QTEST_CHECK
#undef QCOMPARE_NE
#define QCOMPARE_NE QN_REFUSED_QTEST_CHECK
#undef QCOMPARE_LT
#define QCOMPARE_LT QN_REFUSED_QTEST_CHECK
#undef QCOMPARE_LE
#define QCOMPARE_LE QN_REFUSED_QTEST_CHECK
#undef QCOMPARE_GT
#define QCOMPARE_GT QN_REFUSED_QTEST_CHECK
#undef QCOMPARE_GE
#define QCOMPARE_GE QN_REFUSED_QTEST_CHECK
#undef QVERIFY_THROWS_EXCEPTION
#define QVERIFY_THROWS_EXCEPTION QN_REFUSED_QTEST_CHECK
#undef QVERIFY_THROWS_NO_EXCEPTION
#define QVERIFY_THROWS_NO_EXCEPTION QN_REFUSED_QTEST_CHECK
#undef QVERIFY_EXCEPTION_THROWN
#define QVERIFY_EXCEPTION_THROWN QN_REFUSED_QTEST_CHECK
#undef QTRY_VERIFY
#define QTRY_VERIFY QN_REFUSED_QTEST_CHECK
#undef QTRY_VERIFY_WITH_TIMEOUT
#define QTRY_VERIFY_WITH_TIMEOUT QN_REFUSED_QTEST_CHECK
#undef QTRY_VERIFY2
#define QTRY_VERIFY2 QN_REFUSED_QTEST_CHECK
#undef QTRY_VERIFY2_WITH_TIMEOUT
#define QTRY_VERIFY2_WITH_TIMEOUT QN_REFUSED_QTEST_CHECK
#undef QTRY_COMPARE
#define QTRY_COMPARE QN_REFUSED_QTEST_CHECK
#undef QTRY_COMPARE_WITH_TIMEOUT
#define QTRY_COMPARE_WITH_TIMEOUT QN_REFUSED_QTEST_CHECK
#undef QTRY_COMPARE_EQ
#define QTRY_COMPARE_EQ QN_REFUSED_QTEST_CHECK
#undef QTRY_COMPARE_EQ_WITH_TIMEOUT
#define QTRY_COMPARE_EQ_WITH_TIMEOUT QN_REFUSED_QTEST_CHECK
#undef QTRY_COMPARE_NE
#define QTRY_COMPARE_NE QN_REFUSED_QTEST_CHECK
#undef QTRY_COMPARE_NE_WITH_TIMEOUT
#define QTRY_COMPARE_NE_WITH_TIMEOUT QN_REFUSED_QTEST_CHECK
#undef QTRY_COMPARE_LT
#define QTRY_COMPARE_LT QN_REFUSED_QTEST_CHECK
#undef QTRY_COMPARE_LT_WITH_TIMEOUT
#define QTRY_COMPARE_LT_WITH_TIMEOUT QN_REFUSED_QTEST_CHECK
#undef QTRY_COMPARE_LE
#define QTRY_COMPARE_LE QN_REFUSED_QTEST_CHECK
#undef QTRY_COMPARE_LE_WITH_TIMEOUT
#define QTRY_COMPARE_LE_WITH_TIMEOUT QN_REFUSED_QTEST_CHECK
#undef QTRY_COMPARE_GT
#define QTRY_COMPARE_GT QN_REFUSED_QTEST_CHECK
#undef QTRY_COMPARE_GT_WITH_TIMEOUT
#define QTRY_COMPARE_GT_WITH_TIMEOUT QN_REFUSED_QTEST_CHECK
#undef QTRY_COMPARE_GE
#define QTRY_COMPARE_GE QN_REFUSED_QTEST_CHECK
#undef QTRY_COMPARE_GE_WITH_TIMEOUT
#define QTRY_COMPARE_GE_WITH_TIMEOUT QN_REFUSED_QTEST_CHECK
#endif
