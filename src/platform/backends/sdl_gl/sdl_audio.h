#pragma once

#include <future>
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

// The audio device opened on a thread of its own: finding out that there is none can take a tenth
// of a second, which the first frame should not wait for. Until the device is there, effects are
// dropped and the music asked for is remembered and started when it opens.
class DeferredAudio : public AudioBackend {
public:
    DeferredAudio();
    ~DeferredAudio() override;  // waits for the opening to end

    void PlayOneShot(AudioClip& clip, float volumeScale) override;
    void PlayMusic(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) override;
    void StopMusic() override;
    bool MusicPlaying() const override;
    // The device once it has opened; null while opening or when there is none (for tests).
    SdlAudio* Device() const;
    bool Opening() const;

private:
    struct Music {
        std::shared_ptr<AudioClip> clip;
        bool loop;
        float volume;
    };
    struct Opened {
        std::unique_ptr<SdlAudio> device;
        std::string error;
    };
    // Takes the device over once the opening has ended; true when there is one.
    bool Ready() const;
    mutable std::future<Opened> opening;
    mutable std::unique_ptr<SdlAudio> device;
    mutable std::optional<Music> pending;
};
