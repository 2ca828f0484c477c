#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/audio/audio.h"

// Sound through SDL2_mixer: one-shots on free channels (they overlap), music on its own channel.
class SdlAudio : public AudioBackend {
public:
    // Null (and the reason) when no audio device opens.
    static std::unique_ptr<SdlAudio> Open(std::string& error);
    ~SdlAudio() override;

    void PlayOneShot(AudioClip& clip, float volumeScale) override;
    void PlayMusic(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) override;
    void StopMusic() override;
    bool MusicPlaying() const override;
    // Channels sounding now (for tests).
    int ChannelsPlaying() const;

private:
    SdlAudio() = default;
    std::shared_ptr<void> music;  // the track, holding its clip: the mixer thread reads the clip's bytes
};

// The audio device opened once the first frame is on screen: finding out that there is none can take
// a tenth of a second, which the first frame should not wait for. It opens on the main thread, as SDL
// wants its subsystems started on the thread that uses them. Until then effects are dropped and the
// music asked for is remembered and started when the device opens.
class DeferredAudio : public AudioBackend {
public:
    DeferredAudio() = default;

    void PlayOneShot(AudioClip& clip, float volumeScale) override;
    void PlayMusic(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) override;
    void StopMusic() override;
    bool MusicPlaying() const override;
    // Opens the device the first time.
    void FrameShown() override;
    // The device once it has opened; null before that or when there is none (for tests).
    SdlAudio* Device() const { return device.get(); }
    bool Opening() const { return !tried; }

private:
    struct Music {
        std::shared_ptr<AudioClip> clip;
        bool loop;
        float volume;
    };
    bool tried = false;
    std::unique_ptr<SdlAudio> device;
    std::optional<Music> pending;
};
