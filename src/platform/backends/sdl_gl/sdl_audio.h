#pragma once

#include <memory>
#include <string>

#include "platform/audio/audio.h"

// Sound through SDL2_mixer: one-shots on free channels (they overlap), music on its own channel.
class SdlAudio : public AudioBackend {
public:
    // Null (and the reason) when no audio device opens.
    static std::unique_ptr<SdlAudio> Open(std::string& error);
    ~SdlAudio() override;

    void PlayOneShot(AudioClip& clip, float volumeScale) override;
    void PlayMusic(AudioClip& clip, bool loop, float volume) override;
    void StopMusic() override;
    bool MusicPlaying() const override;
    // Channels sounding now (for tests).
    int ChannelsPlaying() const;

private:
    SdlAudio() = default;
    std::shared_ptr<void> music;  // keeps the music's data alive while it plays
};
