/*
 * Checks a daily notification's time before passing it to the process-wide backend, so an hour
 * outside 0 to 23 or a minute outside 0 to 59 throws without reaching it; installing null brings
 * in a fresh recorder.
 */
#include "platform/os/notifications.h"

namespace {

std::unique_ptr<NotificationBackend>& Current() {
    static std::unique_ptr<NotificationBackend> backend = std::make_unique<RecordingNotifications>();
    return backend;
}

}  // namespace

void Notifications::StartRepeatDayNotification(const DailyNotification& n) {
    if (n.hour < 0 || n.hour > 23 || n.minute < 0 || n.minute > 59) {
        throw NotificationError("no such time of day: " + std::to_string(n.hour) + ":" + std::to_string(n.minute));
    }
    Backend().StartRepeatDayNotification(n);
}

void Notifications::SetBackend(std::unique_ptr<NotificationBackend> backend) {
    Current() = backend ? std::move(backend) : std::make_unique<RecordingNotifications>();
}

NotificationBackend& Notifications::Backend() { return *Current(); }
