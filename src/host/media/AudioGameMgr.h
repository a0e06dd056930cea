#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/assets/VideoClip.h"
#include "engine/core/ScriptFunction.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/TaskScheduler.h"
#include "engine/media/AudioSource.h"
#include "host/core/GameMgr.h"

namespace engine {
class VideoPlayer;
}

namespace host {

// Everything audible: one music channel running through a playlist, one-shot sounds on pooled
// players, named looping sounds, the button click sound and full-screen videos. Main thread
// only. Clips come from the asset bundle manager and are cached by path for the manager's
// life; one that is missing is a warning naming it and plays nothing.
class AudioGameMgr : public GameMgr {
    GH_TYPE_BODY(AudioGameMgr)

public:
    static constexpr const char* MUSIC_SET = "MUSIC";
    static constexpr const char* SOUND_SET = "SOUND";
    static constexpr const char* VIDEO_TEMPLATE = "Video/VideoPlayer.prefab";

    // Where clips, videos and the video template come from; the asset bundle manager unless a
    // test or tool says otherwise.
    struct Loaders {
        std::function<std::shared_ptr<engine::AudioClip>(const std::string&)> clip;
        std::function<std::shared_ptr<engine::VideoClip>(const std::string&)> video;
        std::function<std::shared_ptr<engine::Template>(const std::string&)> prefab;
    };
    void SetLoaders(Loaders loaders) { loaders_ = std::move(loaders); }

    // The cached clip for `path`, else loaded and cached; null (with a warning) when missing.
    std::shared_ptr<engine::AudioClip> Load(const std::string& path);

    void PlayMusic(const std::string& path, float volume) { PlayMusicSet(path, volume); }
    // `set` is clip paths joined by "|"; each track plays for its own length, then the next,
    // the last followed by the first. Recorded even while music is off; when its first clip is
    // missing the music keeps whatever it was playing. Taken by value: BackMusic passes the
    // very field this overwrites.
    void PlayMusicSet(std::string set, float volume);
    void PauseMusic();
    void StopMusic();
    // The set selected before the current one, if any, at full volume.
    void BackMusic();

    // `sound`, or CLICK_SOUND when empty, as a one-shot at `volume`.
    void PlayButClickSound(const std::string& sound);
    // Ignored before the start-up's Initialize and while sound effects are off. A time scale
    // below 1 cuts the sound short.
    void PlaySound(const std::string& path, float volume, float timescale);
    // Starts or replaces the loop under `key`; a new loop is silent while sound effects are off.
    void PlayLoopSound(const std::string& key, const std::string& path, float volume);
    void StopLoopSound(const std::string& key);

    // Shows the clip full screen over the guide layer with its sound track, pausing the music
    // until it ends; then `callback` runs once. Throws std::runtime_error when the template
    // cannot be created.
    void ShowVideo(const std::string& path, std::function<void()> callback);
    // ShowVideo for scripts, whose callback may be nil.
    void PlayVideo(const std::string& path, engine::ScriptFunctionRef callback);
    // Either closes a shown video within a frame and runs its callback; nothing without one.
    void StopPlayVideo();
    void PausePlayVideo();

    bool GetSEnable() const { return senable; }
    void SetSEnable(bool value);
    bool GetMEnable() const { return menable; }
    void SetMEnable(bool value);

    // For tests and tools.
    engine::AudioSource* MusicPlayer() const { return audio.Get(); }
    size_t IdlePlayers() const { return queue.size(); }
    bool HasLoop(const std::string& key) const { return loops.count(key) > 0; }
    engine::AudioSource* LoopPlayer(const std::string& key) const;
    engine::Node* VideoInstance() const { return videoplayer.Get(); }

    std::string CLICK_SOUND = "Audio/Sound/ui_1001.mp3";
    float volume = 0.5f;

protected:
    void Start() override;
    // A game in the background is silent, and picks up where it was when it comes back.
    void OnApplicationPause(bool paused) override;

private:
    struct Playlist {
        std::vector<std::string> paths;
        size_t index = 0;
    };

    engine::Task Play(engine::Ref<engine::AudioSource> player,
                      std::shared_ptr<engine::AudioClip> clip, float timescale,
                      std::function<void()> onComplete, bool continuing = false);
    void NextTrack(const std::shared_ptr<Playlist>& playlist);
    engine::AudioSource* GetPlayer();
    void DelPlayer(engine::AudioSource* player);
    engine::Task Watch();
    void CloseVideo();

    Loaders loaders_;

    engine::Ref<engine::AudioSource> audio;
    std::map<std::string, std::shared_ptr<engine::AudioClip>> dict;
    std::map<std::string, engine::Ref<engine::AudioSource>> loops;
    std::deque<engine::Ref<engine::AudioSource>> queue;
    engine::TaskHandle musicTask;
    engine::Ref<engine::Node> videoplayer;
    std::function<void()> videoplaycallback;
    engine::Ref<engine::VideoPlayer> mVideo;
    std::shared_ptr<engine::VideoClip> mVideoClip;
    bool menable = true;
    bool senable = true;
    std::optional<std::string> music;
    std::optional<std::string> backup;
};

}  // namespace host
