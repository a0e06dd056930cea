/*
 * Turns a source's settings into a live voice in the mixer. Play builds the voice from the clip,
 * gives it the settings through Apply and hands it over; from then on the source and the mixer
 * both hold it, and the volume, pitch, loop and mute setters store their value and push it again.
 * Stop, which also runs on destroy, ends the voice and drops the source's share. The listener's
 * functions bypass voices and set the mixer's master volume and pause.
 */
#include "engine/media/AudioSource.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/media/AudioDecoder.h"
#include "engine/media/AudioSystem.h"
#include "engine/media/Voice.h"

namespace engine {

GH_TYPE(AudioSource, "AudioSource") {
    using S = AudioSource;
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Property("clip", &S::GetClip, &S::SetClip);
    t.Property("volume", &S::GetVolume, &S::SetVolume);
    t.Property("pitch", &S::GetPitch, &S::SetPitch);
    t.Property("loop", &S::GetLoop, &S::SetLoop);
    t.Property("mute", &S::GetMute, &S::SetMute);
    t.Property("isPlaying", &S::IsPlaying);
    t.Property("time", &S::GetTime, &S::SetTime);
    t.Property("timeSamples", &S::GetTimeSamples);
    t.Field("spatialBlend", &S::spatialBlend);
    t.Field("playOnAwake", &S::playOnAwake);
    t.Method("Play", &S::Play);
    t.Method("Pause", &S::Pause);
    t.Method("UnPause", &S::UnPause);
    t.Method("Stop", &S::Stop);
}

GH_TYPE(AudioListener, "AudioListener") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.StaticProperty("volume", &AudioListener::GetVolume, &AudioListener::SetVolume);
    t.StaticProperty("pause", &AudioListener::GetPause, &AudioListener::SetPause);
}

// A voice already playing keeps the sound it was built from; the new clip is heard from the next
// Play.
void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    Apply();
}

void AudioSource::SetPitch(float p) {
    pitch_ = p;
    Apply();
}

void AudioSource::SetLoop(bool on) {
    loop_ = on;
    Apply();
}

void AudioSource::SetMute(bool on) {
    mute_ = on;
    Apply();
}

// With no voice the settings simply wait in the fields, and Play applies them to the next one.
// Mute goes out as zero volume and leaves volume_ alone, so unmuting brings the old level back.
void AudioSource::Apply() {
    if (!voice_) return;
    voice_->volume = mute_ ? 0.0f : volume_;
    voice_->pitch = pitch_;
    voice_->loop = loop_;
    voice_->paused = paused_;
}

void AudioSource::Play() {
    // Runs before the checks, so a source without a clip still ends its old sound. It also clears
    // paused_, without which a replay after Pause would start silent.
    Stop();
    AudioSystem* audio = AudioSystem::Current();
    if (!clip_ || !audio) return;
    try {
        if (clip_->loadType() == AudioClipLoadType::Streaming)
            voice_ = std::make_shared<Voice>(
                std::make_unique<AudioDecoder>(clip_->sharedPayload(), clip_->source()),
                clip_->samples());
        else
            voice_ = std::make_shared<Voice>(clip_->Decoded());
    } catch (const std::exception& e) {
        Log::Warning(std::string("the sound cannot play: ") + e.what());
        return;
    }
    // Must come before Add: the mixing thread may take the voice as soon as it is handed over, and
    // its first block should already have these settings.
    Apply();
    audio->mixer().Add(voice_);
}

void AudioSource::Pause() {
    paused_ = true;
    Apply();
}

void AudioSource::UnPause() {
    paused_ = false;
    Apply();
}

void AudioSource::Stop() {
    // The mixer holds its own reference, so dropping ours would not end the sound; the voice has
    // to be told.
    if (voice_) voice_->Stop();
    voice_.reset();
    paused_ = false;
}

bool AudioSource::IsPlaying() const {
    // A voice that ran to its end stays in voice_ until the next Play or Stop, hence the Finished
    // test.
    return voice_ && !paused_ && !voice_->Finished();
}

float AudioSource::GetTime() const {
    return voice_ ? static_cast<float>(voice_->Time()) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    if (voice_) voice_->Seek(seconds);
}

int64_t AudioSource::GetTimeSamples() const {
    return voice_ ? voice_->SamplePosition() : 0;
}

void AudioSource::Start() {
    if (playOnAwake) Play();
}

void AudioSource::OnDestroy() {
    Stop();
}

float AudioListener::GetVolume() {
    AudioSystem* audio = AudioSystem::Current();
    // Without an audio system the volume reads as 1, and a value set then is dropped.
    return audio ? audio->mixer().masterVolume.load() : 1.0f;
}

void AudioListener::SetVolume(float v) {
    if (AudioSystem* audio = AudioSystem::Current()) audio->mixer().masterVolume = v;
}

bool AudioListener::GetPause() {
    AudioSystem* audio = AudioSystem::Current();
    return audio && audio->mixer().masterPaused.load();
}

void AudioListener::SetPause(bool paused) {
    if (AudioSystem* audio = AudioSystem::Current()) audio->mixer().masterPaused = paused;
}

}  // namespace engine
