/*
 * Decodes clips held in memory and plays them through one mixer device, with a wrapper that puts
 * off opening that device. A one-shot is decoded on its first play and the result stays with the
 * clip, while music is decoded from the clip's bytes as it plays. The wrapper forwards calls once
 * FrameShown has opened the device; if opening fails, later calls have no effect.
 */
#include "platform/backends/sdl_gl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "platform/core/log.h"

namespace {

constexpr int CHANNELS = 16;

// Null when the clip cannot be decoded. Nothing is cached then, so the next play tries, and warns,
// again.
Mix_Chunk* ChunkOf(AudioClip& clip) {
    if (!clip.decoded) {
        SDL_RWops* stream = SDL_RWFromConstMem(clip.bytes.data(), static_cast<int>(clip.bytes.size()));
        // The 1 hands the stream to the mixer, which closes it even when decoding fails.
        Mix_Chunk* chunk = stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
        if (!chunk) {
            Log::Warning("Sound " + clip.path + " cannot be decoded: " + Mix_GetError());
            return nullptr;
        }
        clip.decoded = std::shared_ptr<void>(chunk, [](void* c) { Mix_FreeChunk(static_cast<Mix_Chunk*>(c)); });
    }
    return static_cast<Mix_Chunk*>(clip.decoded.get());
}

// 0.5 gives 64 of the mixer's 128; 1.7 is clamped to 128 and a negative scale to 0.
int Volume(float scale) { return static_cast<int>(std::clamp(scale, 0.0f, 1.0f) * MIX_MAX_VOLUME); }

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = std::string("no audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(CHANNELS);
    return std::unique_ptr<SdlAudio>(new SdlAudio());
}

SdlAudio::~SdlAudio() {
    // Playback stops and the track is freed while the mixer is still open; the shutdown then runs
    // in the reverse order of Open.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    music.reset();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::PlayOneShot(AudioClip& clip, float volumeScale) {
    Mix_Chunk* chunk = ChunkOf(clip);
    if (!chunk) return;
    // The result is -1 when all 16 channels are busy, and the sound is dropped. A channel keeps
    // its volume from one sound to the next, so it is set on every play.
    const int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel >= 0) Mix_Volume(channel, Volume(volumeScale));
}

void SdlAudio::PlayMusic(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) {
    // The old track goes first, so a clip that cannot be decoded leaves silence.
    Mix_HaltMusic();
    music.reset();
    SDL_RWops* stream = SDL_RWFromConstMem(clip->bytes.data(), static_cast<int>(clip->bytes.size()));
    Mix_Music* track = stream ? Mix_LoadMUS_RW(stream, 1) : nullptr;
    if (!track) {
        Log::Warning("Music " + clip->path + " cannot be decoded: " + Mix_GetError());
        return;
    }
    // The deleter holds the clip: its bytes outlive the track, whoever else lets go of the clip.
    music = std::shared_ptr<void>(track, [clip](void* m) { Mix_FreeMusic(static_cast<Mix_Music*>(m)); });
    Mix_VolumeMusic(Volume(volume));
    Mix_PlayMusic(track, loop ? -1 : 1);
}

void SdlAudio::StopMusic() { Mix_HaltMusic(); }
bool SdlAudio::MusicPlaying() const { return Mix_PlayingMusic() != 0; }
int SdlAudio::ChannelsPlaying() const { return Mix_Playing(-1); }

void DeferredAudio::FrameShown() {
    if (tried) return;
    // Set before the attempt, so a failed opening is not repeated every frame.
    tried = true;
    std::string error;
    device = SdlAudio::Open(error);
    if (!device) Log::Warning("Playing without sound: " + error);
    if (device && pending) device->PlayMusic(pending->clip, pending->loop, pending->volume);
    pending.reset();
}

void DeferredAudio::PlayOneShot(AudioClip& clip, float volumeScale) {
    if (device) device->PlayOneShot(clip, volumeScale);
}

void DeferredAudio::PlayMusic(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) {
    if (device) {
        device->PlayMusic(clip, loop, volume);
    } else if (!tried) {
        // A later request replaces an earlier one. After a failed opening nothing is remembered.
        pending = Music{clip, loop, volume};
    }
}

void DeferredAudio::StopMusic() {
    pending.reset();
    if (device) device->StopMusic();
}

// Music still waiting for the device counts as playing.
bool DeferredAudio::MusicPlaying() const { return device ? device->MusicPlaying() : pending.has_value(); }
