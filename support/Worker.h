#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <utility>

namespace qn::support {

// Hands a call to the owner's thread, where it runs later; calls handed one after another run
// in that order. A window passes one that posts through its event loop (ui/PostToOwner.h).
using PostToOwner = std::function<void(std::function<void()>)>;

// Background work of a window: one job at a time on a thread of its own. The job reads its
// stop token often and hands each result to its report call (not named "emit": Qt defines that
// word away); the results reach the owner on the owner's thread, in the order reported,
// followed by one finished notice. The thread is joined before the worker goes, so declare the
// worker after everything its job reads.
//
// What reaches the owner: after Stop, what the job reported before it stopped and then the
// finished notice (the results found so far stay); after a new Start, only the new job's; after
// the worker is destroyed, nothing.
template <typename Result>
class CWorker
{
public:
    using Report = std::function<void(Result)>;
    using Job = std::function<void(std::stop_token, const Report&)>;
    using OnResult = std::function<void(Result)>;
    using OnFinished = std::function<void()>;

    explicit CWorker(PostToOwner post)
        : m_post(std::move(post))
        , m_runs(std::make_shared<unsigned>(0))
    {
    }
    ~CWorker() { Stop(); }
    CWorker(const CWorker&) = delete;
    CWorker& operator=(const CWorker&) = delete;

    // Called on the owner's thread; stops a job that still runs first.
    void Start(Job job, OnResult onResult, OnFinished onFinished = {})
    {
        Stop();
        const unsigned run = ++*m_runs;
        m_running = true;
        auto handlers = std::make_shared<const Handlers>(Handlers { std::move(onResult), std::move(onFinished) });
        // The thread holds only a weak view of the run counter: the owner's thread alone reads
        // and writes it, and a call that arrives after the worker went finds it gone.
        std::weak_ptr<unsigned> runs = m_runs;
        m_thread = std::jthread([post = m_post, runs, run, handlers, job = std::move(job), running = &m_running](
                                    std::stop_token stop) {
            auto current = [runs, run] {
                std::shared_ptr<unsigned> now = runs.lock();
                return now && *now == run;
            };
            const Report report = [&post, current, handlers](Result result) {
                post([current, handlers, result = std::move(result)]() mutable {
                    if (current() && handlers->onResult)
                        handlers->onResult(std::move(result));
                });
            };
            job(stop, report);
            running->store(false);
            post([current, handlers] {
                if (current() && handlers->onFinished)
                    handlers->onFinished();
            });
        });
    }

    // Asks the job to stop and returns at once: the owner's thread goes on answering while the
    // job ends, and the finished notice tells it when it has.
    void RequestStop()
    {
        if (m_thread.joinable())
            m_thread.request_stop();
    }

    // Asks the job to stop and waits for its thread to end.
    void Stop()
    {
        if (!m_thread.joinable())
            return;
        m_thread.request_stop();
        m_thread.join();
    }

    // The job has not returned yet.
    bool IsRunning() const { return m_running.load(); }

private:
    struct Handlers
    {
        OnResult onResult;
        OnFinished onFinished;
    };

    PostToOwner m_post;
    std::shared_ptr<unsigned> m_runs;
    std::atomic<bool> m_running { false };
    std::jthread m_thread;
};

} // namespace qn::support
