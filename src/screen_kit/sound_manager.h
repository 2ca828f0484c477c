#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/scene.h"

class AudioClip;
class ParticleBurst;

// The interface's effects and the background music, one manager for the whole app: the first
// screen's stays, a later screen's copy removes itself, so the music plays on across screens.
class SoundManager : public AppWideComponent<SoundManager> {
public:
    std::shared_ptr<AudioClip> buttonClicked, openImage, musicWin, backgroundClip;
    float effectVolume = 1.0f;
    float musicVolume = 0.6f;
    bool musicLoop = true;

    // Effects play only while sound is on (no settings panel in the screen counts as on).
    static void PlayButtonClicked();
    static void PlayMusicOpenImage();
    static void PlayMusicWin(float scaleVolume);
    // The music ignores the switches: its callers look at them.
    static void PlayBackgroundMusic();
    static void StopBackgroundMusic();

    // Brings the manager described by `file` (assets/ui/, its editor values name the clips); when
    // one exists already, the new one removes itself and the first is returned. None (and why) when
    // the file or a clip does not read.
    static SoundManager* Create(std::string& error, const std::string& file = "sound_manager.json");

    // The settings panel of the screen lends its sound switch while it lives; none counts as on.
    static void SetSoundSwitch(const bool* on) { soundSwitch = on; }

    void Awake() override;
    ~SoundManager() override;

private:
    static inline const bool* soundSwitch = nullptr;

    static bool SoundOn();
    static void Effect(const std::shared_ptr<AudioClip>& clip, float scale);
};

// The press animation of a button: the "ButtonAnimation" state of its animator, on touch down.
class NormalButtonController : public Component {
public:
    void OnTouchDown();
    void Awake() override;
};

// A celebration burst that can be moved onto any element (a cell just finished).
class UIParticles : public Component {
public:
    std::vector<ParticleBurst*> particles;

    void PlayParticles(SceneObject* parent);
    void Awake() override;
};

// On a tablet the canvas is laid out 1536 units wide; on a phone the layout's own width stays.
class CanvasScaleController : public Component {
public:
    static constexpr float TABLET_REFERENCE_WIDTH = 1536.0f;
    void Awake() override;
};
