/*
 * Starts the service components the way a screen does and watches what reaches the notification
 * and social kit backends, both replaced by recorders. Launch adds the components to the current
 * scene, and an engine reset followed by another Launch plays the next run of the game. The
 * settings store outlives that reset, which is how a kept identifier can be told from a new one.
 */
#include "game/services/native_services.h"

#include <gtest/gtest.h>

#include <regex>

#include "game/services/social_activation.h"
#include "platform/core/file_system.h"
#include "platform/core/settings_store.h"
#include "platform/os/notifications.h"
#include "platform/os/social_kit.h"
#include "platform/runtime/engine.h"
#include "temp_folder.h"

namespace {

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folders come before the reload, so the settings are read from this test's own
        // folder.
        FileSystem::SetFolders((folder.path / "data").string(), (folder.path / "cache").string());
        SettingsStore::Reload();
        Engine::Instance().Reset();
        auto n = std::make_unique<RecordingNotifications>();
        // The raw pointer is taken before the move, because the backend owns the recorder
        // afterwards. It must not be used once another backend is set.
        notes = n.get();
        Notifications::SetBackend(std::move(n));
        auto k = std::make_unique<RecordingSocialKit>();
        kit = k.get();
        SocialKit::SetBackend(std::move(k));
    }
    void TearDown() override {
        Engine::Instance().Reset();
        Notifications::SetBackend(nullptr);
        SocialKit::SetBackend(nullptr);
    }
    // What a screen brings along; a later screen brings the same again.
    static void Launch() {
        SceneObject* o = Scene::Current().CreateObject("Services");
        o->AddComponent<NativeServices>();
        o->AddComponent<SocialActivation>();
    }
    TempFolder folder;
    RecordingNotifications* notes = nullptr;
    RecordingSocialKit* kit = nullptr;
};

TEST_F(LaunchTest, TheReminderIsScheduledOnceAndTheInstallKeepsItsIdentifier) {
    Launch();
    Launch();  // a duplicate removes itself and schedules nothing
    ASSERT_EQ(notes->scheduled.size(), 1u);
    EXPECT_EQ(notes->scheduled[0].hour, NativeServices::instance->hour);
    const std::string id = SettingsStore::GetString(NativeServices::NOTIFICATION_ID);
    // The pattern is a random (version 4) UUID in lower case: the third group starts with 4 and
    // the fourth with 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << id;
    // The next launch keeps the identifier and schedules again.
    Engine::Instance().Reset();
    Launch();
    EXPECT_EQ(SettingsStore::GetString(NativeServices::NOTIFICATION_ID), id);
    EXPECT_EQ(notes->scheduled.size(), 2u);
    EXPECT_NE(NativeServices::NewUuid(), NativeServices::NewUuid());
}

TEST_F(LaunchTest, AFailingReminderIsLoggedAndStartUpGoesOn) {
    // Set before the launch, since the reminder is scheduled while the components start.
    notes->failWith = "no notification service";
    Launch();
    EXPECT_TRUE(notes->scheduled.empty());
    EXPECT_TRUE(NativeServices::instance);
    EXPECT_EQ(kit->initializeCalls, 1) << "the social activation still runs";
    // A time of day that does not exist never reaches the platform.
    notes->failWith.clear();
    // Hours run from 0 to 23, so 24 is the first one out of range. With the failure cleared above,
    // an empty list can only come from the hour being refused.
    NativeServices::instance->hour = 24;
    NativeServices::instance->RegistDayNotify();
    EXPECT_TRUE(notes->scheduled.empty());
}

TEST_F(LaunchTest, TheActivationWaitsForTheKitAndRepeatsOnEveryReturnToTheForeground) {
    Launch();
    EXPECT_EQ(kit->activations, 0) << "not before the kit is initialised";
    // The recorder finishes initialising only when told to, which lets the test look at the state
    // in between.
    kit->CompleteInitialization();
    EXPECT_EQ(kit->activations, 1);
    Engine::Instance().Pause(true);
    EXPECT_EQ(kit->activations, 1);
    Engine::Instance().Pause(false);
    EXPECT_EQ(kit->activations, 2);
    EXPECT_EQ(kit->initializeCalls, 1) << "an initialised kit is not initialised again";
}

}  // namespace
