#pragma once
// Long work off the frame loop: a level or a TMX map read on a thread of its
// own while the window goes on drawing its progress.
//
// - WorkProgress is what the worker tells the window: a line saying what it
//   does now ("Reading layer \"Ground\"") and how far the whole work has come
//   (0 ... 1); the window may ask it to stop.
// - BackgroundWork runs one piece of work at a time on its own thread. The
//   result is taken on the thread that started it once `finished()`, so what
//   comes of it (items made, a step of the history) happens there.
//   Destroying it, or starting new work, asks the running work to stop and
//   waits for it.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace orn {

class WorkProgress {
public:
    // The worker: what it does now and how far it has come in all.
    void report(const std::string& stage, double fraction) {
        std::lock_guard<std::mutex> lock(mutex);
        stageText = stage;
        done = fraction;
    }
    void advance(double fraction) {
        std::lock_guard<std::mutex> lock(mutex);
        done = fraction;
    }
    std::string stage() const {
        std::lock_guard<std::mutex> lock(mutex);
        return stageText;
    }
    double fraction() const {
        std::lock_guard<std::mutex> lock(mutex);
        return done;
    }
    // Set by the window; the worker looks at it between its steps and ends early.
    std::atomic<bool> stop{false};
    bool stopRequested() const { return stop.load(std::memory_order_relaxed); }

private:
    mutable std::mutex mutex;
    std::string stageText;
    double done = 0.0;
};

// `Progress` is any record with an atomic bool `stop` the work watches
// (WorkProgress, projectfile::ParseProgress).
template <typename Result, typename Progress>
class BackgroundWork {
public:
    using Work = std::function<void(Result&, Progress&)>;
    BackgroundWork() = default;
    ~BackgroundWork() { stop(); }
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Runs `work` on a new thread with a fresh result and progress record.
    void start(Work work) {
        stop();
        state = std::make_unique<Progress>();
        result = Result();
        done.store(false, std::memory_order_relaxed);
        thread = std::thread([this, work = std::move(work)] {
            work(result, *state);
            done.store(true, std::memory_order_release);
        });
    }
    // Started, and its result not yet taken (nor the work stopped).
    bool running() const { return thread.joinable(); }
    // The work has ended: take() returns at once.
    bool finished() const { return thread.joinable() && done.load(std::memory_order_acquire); }
    // The progress record of the work started last; null before any.
    const Progress* progress() const { return state.get(); }
    // Waits for the work to end and gives its result.
    Result take() {
        if (thread.joinable())
            thread.join();
        return std::move(result);
    }
    // Asks the work to stop, waits for it and drops its result.
    void stop() {
        if (!thread.joinable())
            return;
        state->stop.store(true, std::memory_order_relaxed);
        thread.join();
        result = Result();
    }

private:
    std::unique_ptr<Progress> state;
    Result result;
    std::atomic<bool> done{false};
    std::thread thread;
};

} // namespace orn
