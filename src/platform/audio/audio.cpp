/*
 * Loads sound files from the assets folder and hands play, stop and frame calls to one backend
 * shared by the whole program.
 */
#include "platform/audio/audio.h"

#include <filesystem>

#include "platform/core/file_system.h"

namespace {

// Created on first use and never left empty, so callers need no check.
std::unique_ptr<AudioBackend>& Current() {
    static std::unique_ptr<AudioBackend> backend = std::make_unique<RecordingAudio>();
    return backend;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& relativePath) {
    auto clip = std::make_shared<AudioClip>();
    clip->path = (std::filesystem::path(FileSystem::AssetsFolder()) / relativePath).string();
    clip->name = std::filesystem::path(relativePath).stem().string();
    // Only the raw bytes are read here; `decoded` stays empty.
    clip->bytes = FileSystem::ReadAllBytes(clip->path);
    return clip;
}

void Audio::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    // A null clip is silently skipped.
    if (clip) Backend().PlayOneShot(*clip, volumeScale);
}

void Audio::PlayMusic(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) {
    if (clip) Backend().PlayMusic(clip, loop, volume);
}

void Audio::StopMusic() { Backend().StopMusic(); }
bool Audio::MusicPlaying() { return Backend().MusicPlaying(); }
void Audio::FrameShown() { Backend().FrameShown(); }

// Null brings back a fresh recorder. The old backend is destroyed, so references from Backend()
// must not be kept across this call.
void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    Current() = backend ? std::move(backend) : std::make_unique<RecordingAudio>();
}

AudioBackend& Audio::Backend() { return *Current(); }
