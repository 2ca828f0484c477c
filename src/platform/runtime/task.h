#pragma once

#include <coroutine>
#include <exception>
#include <utility>

class Scheduler;
class Component;

// What a suspended task waits for.
enum class WaitKind { None, NextFrame, Seconds, EndOfFrame, Task, Until };

// A cooperative task: a C++20 coroutine that runs on the main thread between waits.
//   Task AsyncLoad() { co_await Wait::Seconds(0.5); ... co_await AsyncOther(); }
// A Task is inert until a component starts it (Component::StartCoroutine); from then on the
// scheduler owns its frame, and destroying the component ends the task at its current wait.
class Task {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double resumeAt = 0;                        // Seconds: the scheduler time to resume at
        long long frameStarted = 0;                 // NextFrame: the frame it was asked in
        std::coroutine_handle<promise_type> child;  // Task: the task being awaited
        std::coroutine_handle<promise_type> parent;
        bool (*until)(const void*) = nullptr;  // Until: resumes in the task phase once until(subject)
        const void* subject = nullptr;
        bool finished = false;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            finished = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle(h) {}
    Task(Task&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            if (handle) handle.destroy();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (handle) handle.destroy();
    }

    // Gives up the frame (to the scheduler).
    Handle Release() { return std::exchange(handle, {}); }

    // `co_await otherTask` inside a task: runs it, resuming this one when it has finished.
    bool await_ready() const noexcept { return !handle; }
    void await_suspend(Handle awaiting) noexcept;
    void await_resume() const noexcept {}

private:
    Handle handle;
};

// Suspends the task until `done(subject)` holds, checked once per frame in the task phase (an
// HTTP request uses it).
struct UntilAwaiter {
    bool (*done)(const void*);
    const void* subject;
    bool await_ready() const noexcept { return done(subject); }
    void await_suspend(Task::Handle h) noexcept {
        h.promise().wait = WaitKind::Until;
        h.promise().until = done;
        h.promise().subject = subject;
    }
    void await_resume() const noexcept {}
};

// The four waits of a task.
struct Wait {
    struct Awaiter {
        WaitKind kind;
        double seconds;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Task::Handle h) noexcept;
        void await_resume() const noexcept {}
    };
    // Until the next frame's task phase.
    static Awaiter NextFrame() { return {WaitKind::NextFrame, 0}; }
    // As many seconds as the last frame took.
    static Awaiter FrameTime();
    // Until the end of this frame (after rendering).
    static Awaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0}; }
    // Until the first frame whose time has reached now + s.
    static Awaiter Seconds(double s) { return {WaitKind::Seconds, s}; }
};
