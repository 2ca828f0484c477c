/*
 * When the component wakes, it takes its settings from the object's editor values, makes sure a
 * notification id is stored, and schedules the daily reminder. The settings must be in place
 * before the scheduling call, which passes them on as they stand.
 */
#include "game/services/native_services.h"

#include <cstdio>
#include <random>

#include "platform/core/log.h"
#include "platform/core/settings_store.h"
#include "platform/os/notifications.h"
#include "platform/ui/layout_file.h"

std::string NativeServices::NewUuid() {
    std::random_device device;
    // Two draws fill the 64-bit seed. The cast comes before the shift because shifting a 32-bit
    // value by 32 is undefined.
    std::mt19937_64 random((static_cast<uint64_t>(device()) << 32) ^ device());
    uint64_t hi = random(), lo = random();
    // Bits 12 to 15 of `hi` print as the first digit of the third group, so that digit is 4. The
    // top bits of `lo` become 10, so the fourth group starts with 8, 9, a or b.
    hi = (hi & ~0xF000ull) | 0x4000ull;                         // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
}

void NativeServices::Awake() {
    AppWideComponent::Awake();
    // The base Awake settles which component is the instance; a duplicate stops here and schedules
    // nothing.
    if (instance != this) return;
    if (auto* editor = gameObject->GetComponent<EditorValues>(); editor && editor->values.contains("reminder")) {
        const auto& v = editor->values["reminder"];
        actionDayNotify = v.value("actionDayNotify", actionDayNotify);
        hour = v.value("hour", hour);
        minute = v.value("minute", minute);
        notifyTitle = v.value("notifyTitle", notifyTitle);
        notifyContent = v.value("notifyContent", notifyContent);
    }
    // Created only when none is stored, so the id stays the same from launch to launch.
    if (SettingsStore::GetString(NOTIFICATION_ID).empty()) SettingsStore::SetString(NOTIFICATION_ID, NewUuid());
    RegistDayNotify();
}

void NativeServices::RegistDayNotify() {
    try {
        Notifications::StartRepeatDayNotification({actionDayNotify, hour, minute, notifyTitle, notifyContent});
    } catch (const std::exception& e) {
        Log::Warning(std::string("Daily reminder not scheduled: ") + e.what());
    }
}
