/*
 * Checks that qn::ui::PostTo delivers a worker's results and its finishing call to the owner
 * through the Qt event loop, in the order they were reported. It also checks that calls still
 * queued when their target object is destroyed are dropped.
 */
#include "ui/PostToOwner.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using qn::support::CWorker;

// A window-like owner whose worker is its last member, as windows keep theirs.
class Owner : public QObject
{
public:
    explicit Owner(std::vector<int>& got)
        : m_got(got)
    {
    }
    void Run(int count)
    {
        m_worker.Start(
            [count](std::stop_token, const CWorker<int>::Report& report) {
                for (int i = 0; i < count; ++i)
                    report(i);
            },
            [this](int r) { m_got.push_back(r); }, [this] { m_got.push_back(-1); });
    }
    void Wait() { m_worker.Stop(); }

private:
    std::vector<int>& m_got;
    CWorker<int> m_worker { qn::ui::PostTo(this) };
};

TEST(PostToOwner, ResultsArriveThroughTheEventLoopInOrder)
{
    std::vector<int> got;
    Owner owner(got);
    owner.Run(200);
    owner.Wait();
    // Stop has returned, yet nothing has arrived, because every call waits for the event loop.
    EXPECT_TRUE(got.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(got.size(), 201u);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(got[size_t(i)], i);
    EXPECT_EQ(got.back(), -1);
}

TEST(PostToOwner, CallsStillQueuedWhenTheOwnerGoesNeverRun)
{
    std::vector<int> got;
    auto owner = std::make_unique<Owner>(got);
    owner->Run(200);
    owner->Wait();
    // The owner is destroyed while all 201 of its calls are still queued.
    owner.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(got.empty());

    // Without the worker's own guard the event loop alone drops them too.
    auto object = std::make_unique<QObject>();
    auto post = qn::ui::PostTo(object.get());
    // With no worker involved, only the posted call's target object is deleted before the events
    // are processed.
    post([&got] { got.push_back(1); });
    object.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(got.empty());
}

} // namespace
