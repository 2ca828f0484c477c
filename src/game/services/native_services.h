#pragma once

#include <string>

#include "platform/scene/scene.h"

// Schedules the daily reminder on every launch. The settings are the editor values of the
// object it sits on ("reminder" of assets/ui/services.json).
class NativeServices : public AppWideComponent<NativeServices> {
public:
    static constexpr const char* NOTIFICATION_ID = "notification_id";

    std::string actionDayNotify = "shardlume.DAILY_PUZZLE";
    int hour = 19;
    int minute = 0;
    std::string notifyTitle = "Shardlume";
    std::string notifyContent = "A new picture is waiting for you";

    void Awake() override;
    // Logs and carries on when the platform cannot schedule it.
    void RegistDayNotify();

    // 36 characters: 32 lower-case hex digits in groups of 8-4-4-4-12 (a version 4 UUID).
    static std::string NewUuid();
};
