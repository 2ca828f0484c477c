/*
 * Ties tasks to their component: StartCoroutine registers each under this component as owner, and
 * the destructor ends those left, asking the scheduler only if one was started.
 */
#include "platform/scene/component.h"

#include "platform/runtime/scheduler.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

Component::~Component() {
    if (startedTasks) Scheduler::Instance().EndTasksOf(this);
}

void Component::StartCoroutine(Task task) {
    startedTasks = true;
    if (gameObject) gameObject->componentTasks = true;
    Scheduler::Instance().Start(std::move(task), this);
}

void Component::TellCloud() {
    if (cloudMember && gameObject && gameObject->scene) gameObject->scene->CloudMemberChanged();
}
