/*
 * Turns requests for interface sounds into calls on Audio and holds a few small behaviours that
 * layouts attach to buttons, bursts and canvases. Create reads a layout, loads the clips its
 * editor values name and attaches the manager, after which screens use the static Play calls.
 * These calls do nothing without an instance; effects then pass through Effect, which checks the
 * switch and volume, while music goes straight to Audio with its own level. Button presses arrive
 * through a hook that Awake sets and the destructor clears.
 */
#include "screen_kit/sound_manager.h"

#include "game/player_settings.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/particles.h"
#include "platform/ui/rect_transform.h"
#include "platform/util/util.h"

// `error` must be empty on entry, because any text in it after the clips are loaded counts as a
// failure and discards the object.
SoundManager* SoundManager::Create(std::string& error, const std::string& file) {
    SceneObject* object = UiLayout::Instantiate(file, nullptr, error);
    if (!object) return nullptr;
    const nlohmann::json values =
        object->GetComponent<EditorValues>() ? object->GetComponent<EditorValues>()->values : nlohmann::json::object();
    if (instance) {
        Scene::Current().Destroy(object);
        return instance;
    }
    auto load = [&](const char* key) -> std::shared_ptr<AudioClip> {
        const std::string path = values.value(key, std::string());
        // A key left out of the layout gives a null clip and no error, so that sound is simply
        // silent; only a named clip that does not load fails Create.
        if (path.empty()) return nullptr;
        try {
            return AudioClip::Load(path);
        } catch (const std::exception& e) {
            if (error.empty()) error = UiLayout::PathOf(file) + ": " + key + ": " + e.what();
            return nullptr;
        }
    };
    std::shared_ptr<AudioClip> click = load("buttonClicked"), open = load("openImage"), win = load("musicWin"),
                               music = load("backgroundMusic");
    if (!error.empty()) {
        Scene::Current().Destroy(object);
        return nullptr;
    }
    // The component is added only after every named clip has loaded, so a failed load never leaves
    // a half-filled manager behind.
    auto* manager = object->AddComponent<SoundManager>();
    manager->buttonClicked = click;
    manager->openImage = open;
    manager->musicWin = win;
    manager->backgroundClip = music;
    manager->effectVolume = values.value("effectVolume", manager->effectVolume);
    manager->musicVolume = values.value("musicVolume", manager->musicVolume);
    manager->musicLoop = values.value("musicLoop", manager->musicLoop);
    return manager;
}

void SoundManager::Awake() {
    AppWideComponent<SoundManager>::Awake();
    if (instance == this) Button::clickSound = [] { PlayButtonClicked(); };
}

SoundManager::~SoundManager() {
    // Only the manager in charge removes the hook; a duplicate being destroyed must not silence
    // the clicks of the one that stays.
    if (instance == this) Button::clickSound = nullptr;
}

bool SoundManager::SoundOn() { return (!soundSwitch || *soundSwitch) && PlayerSettings::EffectsVolume() > 0; }

void SoundManager::Effect(const std::shared_ptr<AudioClip>& clip, float scale) {
    if (instance && clip && SoundOn())
        Audio::PlayOneShot(clip, instance->effectVolume * PlayerSettings::EffectsVolume() * scale);
}

void SoundManager::PlayButtonClicked() {
    if (instance) Effect(instance->buttonClicked, 1);
}

void SoundManager::PlayMusicOpenImage() {
    if (instance) Effect(instance->openImage, 1);
}

void SoundManager::PlayMusicWin(float scaleVolume) {
    if (instance) Effect(instance->musicWin, scaleVolume);
}

void SoundManager::PlayBackgroundMusic() {
    if (!instance || !instance->backgroundClip) return;
    // A volume of 0 is the music switched off.
    const float level = PlayerSettings::MusicVolume();
    if (level <= 0) {
        Audio::StopMusic();
        return;
    }
    // The player's level is read at the time of the call, so a changed setting is heard only after
    // another call. With the default 0.6 and a level of 0.5 the music plays at 0.3.
    Audio::PlayMusic(instance->backgroundClip, instance->musicLoop, instance->musicVolume * level);
}

void SoundManager::StopBackgroundMusic() {
    if (instance) Audio::StopMusic();
}

void NormalButtonController::Awake() {
    if (auto* b = gameObject->GetComponent<Button>()) b->onPress = [this] { OnTouchDown(); };
}

void NormalButtonController::OnTouchDown() {
    if (auto* a = gameObject->GetComponent<Animator>()) a->Play("ButtonAnimation");
}

// Collects the bursts on this object and at most one from each direct child; deeper descendants
// and children added later are not played.
void UIParticles::Awake() {
    for (const auto& c : gameObject->Components()) {
        if (auto* p = dynamic_cast<ParticleBurst*>(c.get())) particles.push_back(p);
    }
    for (SceneObject* child : gameObject->children()) {
        if (auto* p = child->GetComponent<ParticleBurst>()) particles.push_back(p);
    }
}

void UIParticles::PlayParticles(SceneObject* parent) {
    gameObject->SetParent(parent, false);
    if (auto* rt = RectTransform::Of(gameObject)) rt->SetAnchoredPosition({0, 0});
    // With reduced motion the object still moves to its new parent, but nothing bursts.
    if (PlayerSettings::ReducedMotion()) return;
    for (ParticleBurst* p : particles) p->Play();
}

void CanvasScaleController::Awake() {
    if (auto* canvas = gameObject->GetComponent<Canvas>(); canvas && Util::IsTablet())
        canvas->referenceWidth = TABLET_REFERENCE_WIDTH;
}
