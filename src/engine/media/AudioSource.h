#pragma once

#include <memory>

#include "engine/assets/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class Voice;

// Plays one clip at a time into the engine's mixer. Settings changed while it plays reach the
// sound within one mixed block. Without an audio system the source keeps its settings and
// plays nothing; a clip that does not decode is a warning naming it, and the source stays
// silent.
class AudioSource : public Behaviour {
    GH_TYPE_BODY(AudioSource)

public:
    std::shared_ptr<AudioClip> GetClip() const { return clip_; }
    void SetClip(std::shared_ptr<AudioClip> clip);
    float GetVolume() const { return volume_; }
    void SetVolume(float v);
    // Speed and pitch together, as a tape; the mixer resamples.
    float GetPitch() const { return pitch_; }
    void SetPitch(float p);
    bool GetLoop() const { return loop_; }
    void SetLoop(bool on);
    bool GetMute() const { return mute_; }
    void SetMute(bool on);

    // From the start of the clip; a source already playing starts over.
    void Play();
    void Pause();
    void UnPause();
    void Stop();
    // Playing and not paused.
    bool IsPlaying() const;
    // Seconds into the clip (0 when stopped); setting it jumps there when the clip is in memory.
    float GetTime() const;
    void SetTime(float seconds);
    int64_t GetTimeSamples() const;

    // 2D game: accepted for scripts and ignored.
    float spatialBlend = 0;
    bool playOnAwake = false;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Apply();

    std::shared_ptr<AudioClip> clip_;
    std::shared_ptr<Voice> voice_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool mute_ = false;
    bool paused_ = false;
};

// The ears of the scene: the master volume and pause of everything audible.
class AudioListener : public Behaviour {
    GH_TYPE_BODY(AudioListener)

public:
    static float GetVolume();
    static void SetVolume(float v);
    static bool GetPause();
    static void SetPause(bool paused);
};

}  // namespace engine
