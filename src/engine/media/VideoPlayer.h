#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/assets/Texture2D.h"
#include "engine/assets/VideoClip.h"
#include "engine/core/Component.h"
#include "engine/core/ScriptFunction.h"

namespace engine {

class AudioSource;
class VideoDecoder;

// Plays a movie into a writable texture, shown by the raw image on the same node when there
// is one, with its sound track through an audio source. Frames follow the engine's unscaled
// clock from the first frame shown, so a fixed-step run shows the same picture at the same
// step. Decoding runs ahead on a thread of the decoder's own; everything here is main thread.
class VideoPlayer : public Behaviour {
    GH_TYPE_BODY(VideoPlayer)

public:
    VideoPlayer();
    ~VideoPlayer() override;

    // A clip from a bundle, or when no clip is set a URL the package reader takes: a path,
    // "file://" or the package's own "jar:file://" assets.
    std::shared_ptr<VideoClip> GetClip() const { return clip_; }
    void SetClip(std::shared_ptr<VideoClip> clip) { clip_ = std::move(clip); }
    std::string url;
    bool playOnAwake = true;
    bool isLooping = false;
    // Sound track 0 goes here; without one the movie plays silent.
    void SetTargetAudioSource(int track, AudioSource* source);
    AudioSource* GetTargetAudioSource(int track) const;

    // Opens the movie and decodes its first picture; prepareCompleted follows (once) in a later
    // frame, or errorReceived. When playOnAwake or Play came first, playing starts with it.
    void Prepare();
    void Play();
    void Pause();
    // Closes the movie; Play starts it over.
    void Stop();
    bool IsPlaying() const { return playing_; }
    bool IsPrepared() const { return static_cast<bool>(decoder_) && prepared_; }
    // Index of the picture shown (-1 before the first), and the clock it follows.
    int64_t GetFrame() const { return frame_; }
    double GetTime() const { return clock_; }
    double GetLength() const;
    int GetWidth() const;
    int GetHeight() const;
    std::shared_ptr<Texture2D> GetTexture() const { return texture_; }

    using Handler = std::function<void(VideoPlayer*)>;
    Handler prepareCompleted, started, loopPointReached;
    std::function<void(VideoPlayer*, const std::string&)> errorReceived;
    // The same events for scripts, which get the player as their argument.
    ScriptFunctionRef onPrepareCompleted, onStarted, onLoopPointReached, onErrorReceived;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool Open();
    void Fail(const std::string& message);
    void Show();
    void Fire(const Handler& handler, const ScriptFunctionRef& script);
    void StartSound();

    std::shared_ptr<VideoClip> clip_;
    std::shared_ptr<const std::vector<uint8_t>> payload_;
    std::string source_;
    std::unique_ptr<VideoDecoder> decoder_;
    std::shared_ptr<Texture2D> texture_;
    Ref<AudioSource> audio_;
    bool asked_ = false;  // Prepare or Play came before the start hook's own
    bool preparing_ = false;
    bool prepared_ = false;
    bool announced_ = false;
    bool playRequested_ = false;
    bool playing_ = false;
    bool startedFired_ = false;
    double clock_ = 0;
    double lastFrameTime_ = 0;
    int64_t frame_ = -1;
};

}  // namespace engine
