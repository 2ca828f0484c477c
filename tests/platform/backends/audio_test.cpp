#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/audio/audio.h"
#include "platform/backends/sdl_gl/sdl_audio.h"
#include "platform/core/file_system.h"
#include "temp_folder.h"

#include <SDL.h>

namespace {

// Half a second of a 440 Hz tone: 16-bit mono PCM in a RIFF/WAVE file.
std::string ToneWav() {
    const int rate = 22050, samples = rate / 2;
    std::string wav;
    const auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) wav += static_cast<char>(v >> (8 * i));
    };
    const auto put16 = [&](uint16_t v) {
        for (int i = 0; i < 2; ++i) wav += static_cast<char>(v >> (8 * i));
    };
    wav += "RIFF";
    put32(36 + samples * 2);
    wav += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    wav += "data";
    put32(samples * 2);
    for (int i = 0; i < samples; ++i)
        put16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / rate))));
    return wav;
}

class AudioTest : public ::testing::Test {
protected:
    TempFolder folder;
    void SetUp() override {
        folder.Write("click.wav", ToneWav());
        FileSystem::SetAssetsFolder(folder.path.string());
    }
    void TearDown() override { Audio::SetBackend(nullptr); }
};

TEST_F(AudioTest, WithoutADeviceSoundsAreRecorded) {
    auto recorder = std::make_unique<RecordingAudio>();
    RecordingAudio* record = recorder.get();
    Audio::SetBackend(std::move(recorder));
    const auto clip = AudioClip::Load("click.wav");
    EXPECT_EQ(clip->name, "click");
    Audio::PlayOneShot(clip, 0.5f);
    Audio::PlayMusic(clip);
    EXPECT_TRUE(Audio::MusicPlaying());
    Audio::StopMusic();
    EXPECT_FALSE(Audio::MusicPlaying());
    ASSERT_EQ(record->played.size(), 2u);
    EXPECT_EQ(record->played[0].volume, 0.5f);
    EXPECT_FALSE(record->played[0].music);
    EXPECT_TRUE(record->played[1].music);
    EXPECT_THROW(AudioClip::Load("missing.ogg"), FileError);
}

TEST_F(AudioTest, EffectsOverlapAndMusicLoopsThroughSdlMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    std::unique_ptr<SdlAudio> device = SdlAudio::Open(error);
    ASSERT_TRUE(device) << error;
    SdlAudio* sdl = device.get();
    Audio::SetBackend(std::move(device));
    const auto clip = AudioClip::Load("click.wav");
    Audio::PlayOneShot(clip, 1.0f);
    Audio::PlayOneShot(clip, 0.3f);
    EXPECT_EQ(sdl->ChannelsPlaying(), 2);  // the second does not cut the first
    Audio::PlayMusic(clip, true, 0.8f);
    EXPECT_TRUE(Audio::MusicPlaying());
    Audio::StopMusic();
    EXPECT_FALSE(Audio::MusicPlaying());
    // Bytes that are no sound are refused quietly.
    AudioClip noise;
    noise.bytes = {1, 2, 3};
    sdl->PlayOneShot(noise, 1.0f);
    EXPECT_EQ(sdl->ChannelsPlaying(), 2);
}

// The mixer streams music from the clip's bytes on its own thread: letting go of the clip while it
// plays must not free them.
TEST_F(AudioTest, MusicKeepsItsClipWhileItPlays) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    std::unique_ptr<SdlAudio> device = SdlAudio::Open(error);
    ASSERT_TRUE(device) << error;
    Audio::SetBackend(std::move(device));
    auto clip = AudioClip::Load("click.wav");
    const std::weak_ptr<AudioClip> watched = clip;
    Audio::PlayMusic(clip, true, 1.0f);
    clip.reset();
    EXPECT_FALSE(watched.expired());
    SDL_Delay(300);  // the mixer thread reads the track meanwhile
    EXPECT_TRUE(Audio::MusicPlaying());
    Audio::PlayMusic(AudioClip::Load("click.wav"), false, 1.0f);  // another track lets the first go
    EXPECT_TRUE(watched.expired());
}

// The device opens on this thread once a frame has been shown, never before: music asked for before
// it is there starts once it is; with no device at all, everything is quietly dropped.
TEST_F(AudioTest, DeferredOpeningStartsTheMusicAskedForMeanwhile) {
    const auto clip = AudioClip::Load("click.wav");
    const auto settle = [](DeferredAudio& audio) {
        EXPECT_TRUE(audio.Opening());
        EXPECT_EQ(audio.Device(), nullptr) << "nothing opens before the first frame is on screen";
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        audio.FrameShown();
        audio.FrameShown();  // once is enough
        return !audio.Opening();
    };
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        DeferredAudio audio;
        audio.PlayMusic(clip, true, 0.5f);
        EXPECT_TRUE(audio.MusicPlaying());
        ASSERT_TRUE(settle(audio));
        ASSERT_NE(audio.Device(), nullptr);
        EXPECT_TRUE(audio.Device()->MusicPlaying());
        audio.PlayOneShot(*clip, 1.0f);
        EXPECT_EQ(audio.Device()->ChannelsPlaying(), 1);
        audio.StopMusic();
        EXPECT_FALSE(audio.MusicPlaying());
    }
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        DeferredAudio audio;
        audio.PlayMusic(clip, true, 0.5f);
        ASSERT_TRUE(settle(audio));
        EXPECT_EQ(audio.Device(), nullptr);
        EXPECT_FALSE(audio.MusicPlaying());
        audio.PlayOneShot(*clip, 1.0f);
    }
    {
        DeferredAudio closedAtOnce;  // shut down before any frame was shown
    }
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
