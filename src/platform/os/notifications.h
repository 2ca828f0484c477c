#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A daily notification at a time of day, with its action name, title and text.
struct DailyNotification {
    std::string action;
    int hour = 0, minute = 0;
    std::string title, content;
};

// A scheduling call that did not go through (no such service, bad arguments).
class NotificationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform's native notification class. Throws NotificationError when the call fails.
class NotificationBackend {
public:
    virtual ~NotificationBackend() = default;
    virtual void StartRepeatDayNotification(const DailyNotification& notification) = 0;
};

class RecordingNotifications : public NotificationBackend {
public:
    std::vector<DailyNotification> scheduled;
    std::string failWith;  // non-empty: every call fails with this message
    void StartRepeatDayNotification(const DailyNotification& n) override {
        if (!failWith.empty()) throw NotificationError(failWith);
        scheduled.push_back(n);
    }
};

class Notifications {
public:
    // Checks the time of day, then hands the call to the backend; throws NotificationError.
    static void StartRepeatDayNotification(const DailyNotification& notification);
    static void SetBackend(std::unique_ptr<NotificationBackend> backend);
    static NotificationBackend& Backend();
};
