/*
 * Runs coroutines in turns: a wait only records its condition in the promise, and ResumeDue or
 * ResumeEndOfFrame later picks the tasks whose condition holds. Run resumes one task, then its new
 * children, and passes control back to a waiting parent when the task finishes. Ending a task only
 * marks its entry; Sweep destroys the frame once no task is running.
 */
#include "platform/runtime/scheduler.h"

#include <algorithm>
#include <string>

#include "platform/core/log.h"

namespace {

// Frame times are sums of floating-point steps; a wait due "now" must not slip a frame on rounding.
constexpr double TIME_EPSILON = 1e-9;

}  // namespace

// The exception stops here. The task still reaches its final suspend and counts as finished, so a
// parent awaiting it resumes as usual.
void Task::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Error(std::string("A task ended with an exception: ") + e.what());
    } catch (...) {
        Log::Error("A task ended with an exception");
    }
}

void Task::await_suspend(Handle awaiting) noexcept {
    awaiting.promise().wait = WaitKind::Task;
    Scheduler::Instance().StartChild(Release(), awaiting);
}

void Wait::Awaiter::await_suspend(Task::Handle h) noexcept {
    Scheduler& scheduler = Scheduler::Instance();
    Task::promise_type& p = h.promise();
    p.wait = kind;
    // An absolute time: a 0.5 s wait asked at 2.0 is due in the first task phase at 2.5 or later.
    p.resumeAt = scheduler.time + seconds;
    p.frameStarted = scheduler.frameCount;
}

// A shorter next frame does not satisfy this wait: after a 0.020 s frame, one of 0.016 s leaves
// the task waiting for another.
Wait::Awaiter Wait::FrameTime() { return {WaitKind::Seconds, Scheduler::Instance().deltaTime}; }

Scheduler& Scheduler::Instance() {
    static Scheduler scheduler;
    return scheduler;
}

Scheduler::Entry* Scheduler::Find(Task::Handle h) {
    for (Entry& e : tasks) {
        if (e.handle == h) return &e;
    }
    return nullptr;
}

void Scheduler::Start(Task task, const Component* owner) {
    Task::Handle handle = task.Release();
    if (!handle) return;
    tasks.push_back(Entry{handle, owner});
    Run(handle);
}

void Scheduler::StartChild(Task::Handle child, Task::Handle parent) {
    const Entry* parentEntry = Find(parent);
    child.promise().parent = parent;
    parent.promise().child = child;
    tasks.push_back(Entry{child, parentEntry ? parentEntry->owner : nullptr});
    // The parent is inside its own resume here; the child's first steps run right after it suspends.
    pendingChildren.push_back(child);
}

void Scheduler::Run(Task::Handle handle) {
    ++running;
    handle.promise().wait = WaitKind::None;
    handle.resume();
    // A child started by this step runs now, up to its first wait.
    while (!pendingChildren.empty()) {
        const Task::Handle child = pendingChildren.back();
        pendingChildren.pop_back();
        const Entry* entry = Find(child);
        if (entry && !entry->ended) Run(child);
    }
    // Looked up only now because the resumed code may have added tasks, which can move the
    // entries.
    Entry* entry = Find(handle);
    if (entry && !entry->ended && handle.promise().finished) {
        entry->ended = true;
        const Task::Handle parent = handle.promise().parent;
        const Entry* parentEntry = parent ? Find(parent) : nullptr;
        if (parentEntry && !parentEntry->ended) {
            parent.promise().child = {};
            // The parent goes on within the same call, so awaiting a child costs no extra frame.
            Run(parent);
        }
    }
    --running;
    if (running == 0) Sweep();
}

void Scheduler::ResumeDue() {
    // Handles are gathered first because Run can grow or shrink the list. Each is looked up again
    // below, since an earlier task may have ended it.
    std::vector<Task::Handle> due;
    for (const Entry& e : tasks) {
        if (e.ended) continue;
        const Task::promise_type& p = e.handle.promise();
        if ((p.wait == WaitKind::NextFrame && p.frameStarted < frameCount) ||
            (p.wait == WaitKind::Seconds && time + TIME_EPSILON >= p.resumeAt) ||
            (p.wait == WaitKind::Until && p.until(p.subject))) {
            due.push_back(e.handle);
        }
    }
    for (Task::Handle h : due) {
        const Entry* e = Find(h);
        if (e && !e->ended) Run(h);
    }
}

void Scheduler::ResumeEndOfFrame() {
    std::vector<Task::Handle> due;
    for (const Entry& e : tasks) {
        if (!e.ended && e.handle.promise().wait == WaitKind::EndOfFrame) due.push_back(e.handle);
    }
    for (Task::Handle h : due) {
        const Entry* e = Find(h);
        if (e && !e->ended) Run(h);
    }
}

void Scheduler::EndTasksOf(const Component* owner) {
    for (Entry& e : tasks) {
        if (e.owner == owner) e.ended = true;
    }
    // Within a running task the marked frames stay until the outermost Run sweeps, as a coroutine
    // must not be destroyed while it executes.
    if (running == 0) Sweep();
}

void Scheduler::EndAll() {
    for (Entry& e : tasks) e.ended = true;
    if (running == 0) Sweep();
}

void Scheduler::Sweep() {
    std::vector<Task::Handle> dead;
    for (const Entry& e : tasks) {
        if (e.ended) dead.push_back(e.handle);
    }
    tasks.erase(std::remove_if(tasks.begin(), tasks.end(), [](const Entry& e) { return e.ended; }), tasks.end());
    // Frames are destroyed after the list is consistent: their locals' destructors may start or end tasks.
    ++running;
    for (Task::Handle h : dead) h.destroy();
    --running;
    // Destructors may have marked more entries while the raised count held Sweep back, so it
    // repeats until none are left.
    if (running == 0 && std::any_of(tasks.begin(), tasks.end(), [](const Entry& e) { return e.ended; })) Sweep();
}
