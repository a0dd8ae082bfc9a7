#include "support/Worker.h"

#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace {

using qn::support::CWorker;

// The owner's thread as the test plays it: calls handed over wait in a queue until the test
// runs them.
class FakeOwner
{
public:
    qn::support::PostToOwner Post()
    {
        return [this](std::function<void()> call) {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(call));
            m_changed.notify_all();
        };
    }
    void WaitForCalls(size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_queue.size() >= count; });
    }
    void RunAll()
    {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard lock(m_mutex);
            calls.swap(m_queue);
        }
        for (auto& call : calls)
            call();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_queue;
};

struct Received
{
    std::vector<int> results;
    int finished = 0;
};

// A job that reports from..from+count-1, then returns.
CWorker<int>::Job Counting(int from, int count)
{
    return [from, count](std::stop_token, const CWorker<int>::Report& report) {
        for (int i = 0; i < count; ++i)
            report(from + i);
    };
}

// A job that reports 0, 1, 2, ... until it is asked to stop; the count reported before the stop
// is published so the test can wait for the job to be under way.
CWorker<int>::Job UntilStopped(std::atomic<int>& reported)
{
    return [&reported](std::stop_token stop, const CWorker<int>::Report& report) {
        for (int i = 0; !stop.stop_requested(); ++i) {
            report(i);
            reported = i + 1;
            std::this_thread::yield();
        }
    };
}

void Start(CWorker<int>& worker, CWorker<int>::Job job, Received& got)
{
    worker.Start(std::move(job), [&got](int r) { got.results.push_back(r); }, [&got] { ++got.finished; });
}

TEST(Worker, ResultsReachTheOwnerOnlyThroughItsQueueInOrderThenTheFinishedNotice)
{
    FakeOwner owner;
    CWorker<int> worker(owner.Post());
    Received got;
    Start(worker, Counting(0, 500), got);
    owner.WaitForCalls(501);
    EXPECT_TRUE(got.results.empty()); // nothing is called on the worker's own thread
    owner.RunAll();
    ASSERT_EQ(got.results.size(), 500u);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(got.results[size_t(i)], i);
    EXPECT_EQ(got.finished, 1);
    EXPECT_FALSE(worker.IsRunning());
}

TEST(Worker, StopEndsTheJobAndKeepsWhatItFoundSoFar)
{
    FakeOwner owner;
    CWorker<int> worker(owner.Post());
    Received got;
    std::atomic<int> reported { 0 };
    Start(worker, UntilStopped(reported), got);
    while (reported < 10)
        std::this_thread::yield();
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
    const int total = reported;
    owner.RunAll();
    ASSERT_GE(got.results.size(), size_t(total));
    for (size_t i = 0; i < got.results.size(); ++i)
        ASSERT_EQ(got.results[i], int(i));
    EXPECT_EQ(got.finished, 1);
}

// The owner asks the job to stop and goes on with its own work while the job still holds on to
// what it reads; the finished notice says when the job has ended.
TEST(Worker, ARequestToStopReturnsAtOnceAndTheFinishedNoticeFollowsTheJobsEnd)
{
    FakeOwner owner;
    CWorker<int> worker(owner.Post());
    Received got;
    std::mutex reading;
    std::unique_lock held(reading);
    std::atomic<bool> asked { false };
    Start(
        worker,
        [&](std::stop_token stop, const CWorker<int>::Report& report) {
            report(1);
            while (!stop.stop_requested())
                std::this_thread::yield();
            asked = true;
            std::lock_guard slow(reading); // a file that takes its time to read
            report(2);
        },
        got);
    owner.WaitForCalls(1);
    worker.RequestStop();
    while (!asked)
        std::this_thread::yield();
    EXPECT_TRUE(worker.IsRunning());
    owner.RunAll();
    EXPECT_EQ(got.finished, 0);
    held.unlock();
    owner.WaitForCalls(2);
    owner.RunAll();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(got.results, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(got.finished, 1);
}

TEST(Worker, ARestartDropsWhatTheEarlierJobLeftUndeliveredAndRunsTheNewOne)
{
    FakeOwner owner;
    CWorker<int> worker(owner.Post());
    Received got;
    std::atomic<int> reported { 0 };
    Start(worker, UntilStopped(reported), got);
    while (reported < 10)
        std::this_thread::yield();
    Start(worker, Counting(1000, 3), got);
    worker.Stop();
    owner.RunAll();
    EXPECT_EQ(got.results, (std::vector<int> { 1000, 1001, 1002 }));
    EXPECT_EQ(got.finished, 1);

    // A worker that ran to its end starts again.
    Start(worker, Counting(7, 1), got);
    owner.WaitForCalls(2);
    owner.RunAll();
    EXPECT_EQ(got.results.back(), 7);
    EXPECT_EQ(got.finished, 2);
}

TEST(Worker, DestructionJoinsTheJobAndNothingReachesTheOwnerAfterIt)
{
    FakeOwner owner;
    Received got;
    std::atomic<int> reported { 0 };
    std::atomic<bool> jobReturned { false };
    {
        CWorker<int> worker(owner.Post());
        worker.Start(
            [&](std::stop_token stop, const CWorker<int>::Report& report) {
                UntilStopped(reported)(stop, report);
                jobReturned = true;
            },
            [&got](int r) { got.results.push_back(r); }, [&got] { ++got.finished; });
        while (reported < 10)
            std::this_thread::yield();
    }
    EXPECT_TRUE(jobReturned);
    owner.RunAll();
    EXPECT_TRUE(got.results.empty());
    EXPECT_EQ(got.finished, 0);
}

} // namespace
