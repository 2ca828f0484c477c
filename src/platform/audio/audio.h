#pragma once

#include <memory>
#include <string>
#include <vector>

// A sound file (WAV or OGG) from the assets folder; decoded by the audio backend on first play.
class AudioClip {
public:
    std::string name;
    std::string path;
    std::vector<unsigned char> bytes;
    std::shared_ptr<void> decoded;  // the backend's own form

    // Relative to the assets folder. Throws FileError when it cannot be read.
    static std::shared_ptr<AudioClip> Load(const std::string& relativePath);
};

// Where sound goes: the SDL2_mixer device on the desktop, a recorder on the headless backend.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void PlayOneShot(AudioClip& clip, float volumeScale) = 0;
    // The backend keeps the clip for as long as the music plays (it may stream from its bytes).
    virtual void PlayMusic(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) = 0;
    virtual void StopMusic() = 0;
    virtual bool MusicPlaying() const = 0;
    // A frame has reached the screen: work that must not hold up the first frame may run now.
    virtual void FrameShown() {}
};

// Remembers what it was asked to play (the headless backend, and tests).
class RecordingAudio : public AudioBackend {
public:
    struct Played {
        std::string clip;
        float volume;
        bool music;
    };
    std::vector<Played> played;
    bool musicPlaying = false;

    void PlayOneShot(AudioClip& clip, float volumeScale) override { played.push_back({clip.name, volumeScale, false}); }
    void PlayMusic(const std::shared_ptr<AudioClip>& clip, bool, float volume) override {
        played.push_back({clip->name, volume, true});
        musicPlaying = true;
    }
    void StopMusic() override { musicPlaying = false; }
    bool MusicPlaying() const override { return musicPlaying; }
};

// An effects player for overlapping one-shot clips, and one music channel.
class Audio {
public:
    static void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
    static void PlayMusic(const std::shared_ptr<AudioClip>& clip, bool loop = true, float volume = 1.0f);
    static void StopMusic();
    static bool MusicPlaying();
    // The window's owner says so after each frame it presents.
    static void FrameShown();

    // Installs a backend (the desktop one at start); without one, sounds are recorded.
    static void SetBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend& Backend();
};
