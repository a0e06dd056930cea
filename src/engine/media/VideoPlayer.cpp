/*
 * Drives a movie from the engine's update loop, copying decoded pictures into a texture and
 * starting its sound. Play and Prepare open the decoder but leave the rest to the next Update,
 * which marks the movie prepared, starts playback and fires the event. While playing, each Update
 * lets Show take the picture due at clock_ and then advances the clock. Show also notices errors
 * and the end, where it either stops or reopens the movie for another pass.
 */
#include "engine/media/VideoPlayer.h"

#include <algorithm>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/io/Package.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoDecoder.h"
#include "engine/ui/RawImage.h"

namespace engine {

GH_TYPE(VideoPlayer, "VideoPlayer") {
    using V = VideoPlayer;
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Property("clip", &V::GetClip, &V::SetClip);
    t.Field("url", &V::url);
    t.Field("playOnAwake", &V::playOnAwake);
    t.Field("isLooping", &V::isLooping);
    t.Property("isPlaying", &V::IsPlaying);
    t.Property("isPrepared", &V::IsPrepared);
    t.Property("frame", &V::GetFrame);
    t.Property("time", &V::GetTime);
    t.Property("length", &V::GetLength);
    t.Property("width", &V::GetWidth);
    t.Property("height", &V::GetHeight);
    t.Property("texture", &V::GetTexture);
    // The event names lead scripts to the on... members; the C++ handlers that carry the plain
    // names are not exposed here.
    t.Field("prepareCompleted", &V::onPrepareCompleted);
    t.Field("started", &V::onStarted);
    t.Field("loopPointReached", &V::onLoopPointReached);
    t.Field("errorReceived", &V::onErrorReceived);
    t.Method("Prepare", &V::Prepare);
    t.Method("Play", &V::Play);
    t.Method("Pause", &V::Pause);
    t.Method("Stop", &V::Stop);
    t.Method("SetTargetAudioSource", &V::SetTargetAudioSource);
    t.Method("GetTargetAudioSource", &V::GetTargetAudioSource);
}

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::SetTargetAudioSource(int track, AudioSource* source) {
    // Other track numbers are ignored, and GetTargetAudioSource answers null for them.
    if (track == 0) audio_ = source;
}

AudioSource* VideoPlayer::GetTargetAudioSource(int track) const {
    return track == 0 ? audio_.Get() : nullptr;
}

double VideoPlayer::GetLength() const {
    return clip_ ? clip_->length() : 0;
}
int VideoPlayer::GetWidth() const {
    // The texture outlives Stop, so the size of the last movie opened wins over the clip's until
    // another is opened.
    return texture_ ? texture_->width() : clip_ ? clip_->width() : 0;
}
int VideoPlayer::GetHeight() const {
    return texture_ ? texture_->height() : clip_ ? clip_->height() : 0;
}

// Runs the C++ handler before the script one. Both share one try block, so an exception from the
// first skips the second; it is logged and does not reach Update.
void VideoPlayer::Fire(const Handler& handler, const ScriptFunctionRef& script) {
    try {
        if (handler) handler(this);
        if (script) {
            Value args[] = {Value(static_cast<Object*>(this))};
            script->Call(args);
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("a video event handler failed: ") + e.what());
    }
}

void VideoPlayer::Fail(const std::string& message) {
    Log::Warning(message);
    // Closing the decoder and clearing the flags come before the handlers, which therefore see a
    // player that has already stopped.
    decoder_.reset();
    preparing_ = prepared_ = playing_ = playRequested_ = false;
    if (errorReceived) errorReceived(this, message);
    if (onErrorReceived) {
        try {
            Value args[] = {Value(static_cast<Object*>(this)), Value(message)};
            onErrorReceived->Call(args);
        } catch (const std::exception& e) {
            Log::Error(std::string("a video event handler failed: ") + e.what());
        }
    }
}

// Opens the clip, or the URL when no clip is set, and rewinds the clock. Failures end in Fail, so
// callers need only check the result. The payload is kept because StartSound reads the sound track
// from the same bytes.
bool VideoPlayer::Open() {
    try {
        if (clip_) {
            payload_ = clip_->sharedPayload();
            source_ = clip_->source();
        } else if (!url.empty()) {
            payload_ = std::make_shared<const std::vector<uint8_t>>(Package::ReadUrl(url));
            source_ = url;
        } else {
            Fail("the video player has neither a clip nor a URL");
            return false;
        }
        decoder_ = std::make_unique<VideoDecoder>(payload_, source_);
    } catch (const std::exception& e) {
        Fail(std::string("the video cannot play: ") + e.what());
        return false;
    }
    // A texture of the right size is reused, so a looping movie keeps its last picture up while it
    // reopens, and whoever holds the texture stays connected. A new one starts zeroed.
    if (!texture_ || texture_->width() != decoder_->width() ||
        texture_->height() != decoder_->height()) {
        texture_ = std::make_shared<Texture2D>(
            decoder_->width(), decoder_->height(),
            std::vector<uint8_t>(static_cast<size_t>(decoder_->width()) * decoder_->height() * 4));
        if (auto* image = GetNode()->GetComponent<RawImage>()) image->SetTexture(texture_);
    }
    clock_ = 0;
    frame_ = -1;
    return true;
}

void VideoPlayer::Prepare() {
    // Tells Start that a caller has already taken charge, so it does not call Play itself.
    asked_ = true;
    if (decoder_) return;
    // Only sets a flag; the next Update completes it, so prepareCompleted never fires from inside
    // this call.
    if (Open()) preparing_ = true;
}

void VideoPlayer::Play() {
    if (!prepared_) {
        // Set before Prepare, since a failed open clears it again through Fail.
        playRequested_ = true;
        Prepare();
        return;
    }
    if (playing_) return;
    playing_ = true;
    // A source that still has a clip was paused and carries on from there; otherwise the track has
    // to be set up first.
    if (AudioSource* audio = audio_.Get(); audio && audio->GetClip())
        audio->UnPause();
    else
        StartSound();
}

void VideoPlayer::Pause() {
    playing_ = false;
    // Also withdraws a Play still waiting for preparation.
    playRequested_ = false;
    if (AudioSource* audio = audio_.Get()) audio->Pause();
}

void VideoPlayer::Stop() {
    decoder_.reset();
    // Clearing announced_ and startedFired_ lets both events fire again for the next opening.
    preparing_ = prepared_ = announced_ = playing_ = playRequested_ = startedFired_ = false;
    clock_ = 0;
    frame_ = -1;
    if (AudioSource* audio = audio_.Get()) {
        audio->Stop();
        audio->SetClip(nullptr);
    }
}

void VideoPlayer::StartSound() {
    AudioSource* audio = audio_.Get();
    if (!audio || !payload_) return;
    audio->SetClip(AudioClip::Track(payload_, source_));
    audio->Play();
}

void VideoPlayer::Start() {
    if (playOnAwake && !asked_ && (clip_ || !url.empty())) Play();
}

void VideoPlayer::Update() {
    if (preparing_) {
        preparing_ = false;
        prepared_ = true;
        if (playOnAwake || playRequested_) {
            playing_ = true;
            StartSound();
        }
        // Once per movie opened, however often Prepare is asked again.
        if (!announced_) {
            announced_ = true;
            Fire(prepareCompleted, onPrepareCompleted);
        }
    }
    // Checked after the event because a prepareCompleted handler may have called Pause or Stop.
    if (!playing_ || !decoder_) return;
    Show();
    // Advanced after Show so that the first picture is asked for at time 0. With steps of 1/60 s,
    // a 30 fps movie shows its second picture in the third playing update.
    clock_ += GetEngine().unscaledDeltaTime;
}

void VideoPlayer::Show() {
    // No frame means the picture on show stays. This call can block briefly when decoding lags
    // behind.
    if (std::optional<VideoFrame> f = decoder_->Take(clock_)) {
        std::span<uint8_t> pixels = texture_->MutablePixels();
        std::copy_n(f->rgba.begin(), std::min(pixels.size(), f->rgba.size()), pixels.begin());
        texture_->Apply();
        frame_ = f->index;
        lastFrameTime_ = f->time;
        if (!startedFired_) {
            startedFired_ = true;
            Fire(started, onStarted);
        }
    }
    // The message is a copy, so it survives Fail destroying the decoder it came from.
    if (std::string error = decoder_->Error(); !error.empty()) return Fail(error);
    if (!decoder_->Ended()) return;
    // The last picture stays for its own frame time before the movie counts as over.
    double frameTime = decoder_->frameRate() > 0 ? 1 / decoder_->frameRate() : 0;
    // At 25 frames a second a last picture at 9.96 s holds until the clock reaches 10.00. With an
    // unknown rate there is no hold.
    if (clock_ + 1e-9 < lastFrameTime_ + frameTime) return;
    Fire(loopPointReached, onLoopPointReached);
    if (!isLooping) {
        playing_ = false;
        if (AudioSource* audio = audio_.Get()) audio->Stop();
        return;
    }
    // The event flags stay set across passes, so a loop does not repeat prepareCompleted or
    // started.
    if (Open()) StartSound();
}

void VideoPlayer::OnDestroy() {
    Stop();
}

}  // namespace engine
