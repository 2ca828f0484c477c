#pragma once

#include <vector>

#include "platform/runtime/task.h"

// Runs the tasks of the frame loop. Each task belongs to a component; ending the component (or the
// screen) destroys its tasks at their wait, and nothing of them runs afterwards.
class Scheduler {
public:
    static Scheduler& Instance();

    // Takes the task's frame and runs it up to its first wait.
    void Start(Task task, const Component* owner);
    // The task phase of a frame, and the end-of-frame phase.
    void ResumeDue();
    void ResumeEndOfFrame();
    // Ends every task of `owner`; a task that is running right now ends at its next wait.
    void EndTasksOf(const Component* owner);
    void EndAll();
    size_t Count() const { return tasks.size(); }

    // Frame clock the waits read (set by the frame loop).
    double time = 0;
    double deltaTime = 0;
    long long frameCount = 0;

    // A child task started by `co_await`: runs now, inherits the parent's owner.
    void StartChild(Task::Handle child, Task::Handle parent);

private:
    struct Entry {
        Task::Handle handle;
        const Component* owner;
        bool ended = false;
    };

    void Run(Task::Handle handle);
    void Sweep();
    Entry* Find(Task::Handle h);

    std::vector<Entry> tasks;
    std::vector<Task::Handle> pendingChildren;
    int running = 0;
};
