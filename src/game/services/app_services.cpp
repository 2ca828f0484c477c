/*
 * Builds the one services object from its layout and attaches the app-wide components to it. The
 * link and ad settings are copied in after each component is added, while the reminder reads its
 * own when it wakes. The ad feed comes last: its text is read, parsed into placements, and the
 * networks start only if that parse succeeds.
 */
#include "game/services/app_services.h"

#include "game/services/ad_manager.h"
#include "game/services/bonus_link_handler.h"
#include "game/services/native_services.h"
#include "game/services/social_activation.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/ui/layout_file.h"

namespace {

void StartDeepLinks(SceneObject& root) {
    auto* links = root.AddComponent<BonusLinkHandler>();
    // A second handler is not the instance, so it is left alone and the running one keeps its
    // settings.
    if (BonusLinkHandler::instance != links) return;
    const nlohmann::json& values = root.GetComponent<EditorValues>()->values;
    const nlohmann::json settings = values.value("deepLinks", nlohmann::json::object());
    // The current value is passed as the fallback, so a key absent from the layout leaves the
    // class's own setting in place.
    links->scheme = settings.value("scheme", links->scheme);
    links->httpScheme = settings.value("httpScheme", links->httpScheme);
    links->requestDeepLinkUrl = settings.value("requestDeepLinkUrl", links->requestDeepLinkUrl);
}

}  // namespace

bool AppServices::Start(std::string& error) {
    SceneObject* root = UiLayout::Instantiate(LAYOUT, nullptr, error);
    if (!root) return false;
    root->AddComponent<NativeServices>();
    root->AddComponent<SocialActivation>();
    StartDeepLinks(*root);
    AdManager* ads = root->AddComponent<AdManager>();
    if (AdManager::instance != ads) return true;  // started before: this object is gone again

    const nlohmann::json& values = root->GetComponent<EditorValues>()->values;
    const nlohmann::json adValues = values.value("ads", nlohmann::json::object());
    ads->andAppID = adValues.value("andAppID", "");
    ads->andRewardBasedVideoID = adValues.value("andRewardBasedVideoID", "");
    ads->andColonyAppID = adValues.value("andColonyAppID", "");
    // Until the catalogue loads the feed from its address, the built-in one is read here.
    const std::string feed = FileSystem::AssetsFolder() + "/" + adValues.value("configuration", "ad_config.json");
    // Stays empty when the feed cannot be read, which skips both loading and starting below; the
    // services still count as started.
    std::string text;
    try {
        text = FileSystem::ReadAllText(feed);
    } catch (const FileError& e) {
        Log::Warning(std::string("No ad configuration: ") + e.what());
    }
    if (!text.empty() && ads->LoadConfiguration(text)) ads->InitializeAd();
    return true;
}
