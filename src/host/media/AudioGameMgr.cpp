#include "host/media/AudioGameMgr.h"

#include <exception>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/io/Preferences.h"
#include "engine/media/VideoPlayer.h"
#include "host/core/AppFacade.h"
#include "host/resources/AssetGameMgr.h"
#include "host/ui/DepthGameMgr.h"
#include "host/util/Util.h"

namespace host {

GH_TYPE(AudioGameMgr, "AudioGameMgr") {
    using A = AudioGameMgr;
    t.Base<GameMgr>().Component();
    t.Field("CLICK_SOUND", &A::CLICK_SOUND);
    t.Field("volume", &A::volume);
    t.Property("SEnable", &A::GetSEnable, &A::SetSEnable);
    t.Property("MEnable", &A::GetMEnable, &A::SetMEnable);
    t.Method("PlayMusic", &A::PlayMusic);
    t.Method("PlayMusicSet", &A::PlayMusicSet);
    t.Method("PauseMusic", &A::PauseMusic);
    t.Method("StopMusic", &A::StopMusic);
    t.Method("BackMusic", &A::BackMusic);
    t.Method("PlayButClickSound", &A::PlayButClickSound);
    t.Method("PlaySound", &A::PlaySound);
    t.Method("PlayLoopSound", &A::PlayLoopSound);
    t.Method("StopLoopSound", &A::StopLoopSound);
    t.Method("PlayVideo", &A::PlayVideo);
    t.Method("StopPlayVideo", &A::StopPlayVideo);
    t.Method("PausePlayVideo", &A::PausePlayVideo);
}

namespace {

constexpr const char* kMusicTask = "AudioGameMgr.music";
constexpr const char* kVideoWatcher = "AudioGameMgr.video";

std::vector<std::string> SplitSet(const std::string& set) {
    std::vector<std::string> paths;
    size_t from = 0;
    for (size_t bar; (bar = set.find('|', from)) != std::string::npos; from = bar + 1)
        paths.push_back(set.substr(from, bar - from));
    paths.push_back(set.substr(from));
    return paths;
}

bool SwitchOn(const char* key) {
    return engine::Preferences::GetInt(key, 1) == 1;
}

}  // namespace

void AudioGameMgr::Start() {
    audio = GetNode()->AddComponent<engine::AudioSource>();
    dict.clear();
    loops.clear();
    queue.clear();
    menable = SwitchOn(MUSIC_SET);
    senable = SwitchOn(SOUND_SET);
}

void AudioGameMgr::OnApplicationPause(bool paused) {
    engine::AudioListener::SetPause(paused);
}

std::shared_ptr<engine::AudioClip> AudioGameMgr::Load(const std::string& path) {
    if (auto it = dict.find(path); it != dict.end()) return it->second;
    std::shared_ptr<engine::AudioClip> clip;
    if (loaders_.clip) {
        clip = loaders_.clip(path);
    } else if (AssetGameMgr* assets = AppFacade::Instance()->GetManager<AssetGameMgr>()) {
        clip = assets->LoadAudioClip(path);
    }
    if (!clip) {
        engine::Log::Warning("audio clip '" + path + "' is not in any bundle; it plays nothing");
        return nullptr;
    }
    dict[path] = clip;
    return clip;
}

engine::Task AudioGameMgr::Play(engine::Ref<engine::AudioSource> player,
                                std::shared_ptr<engine::AudioClip> clip, float timescale,
                                std::function<void()> onComplete, bool continuing) {
    if (clip && player) {
        // The next turn of a one-track playlist finds its clip still looping: restarting it
        // would repeat the few milliseconds since the loop point.
        bool looping = continuing && player->GetClip() == clip && player->GetLoop() &&
                       player->IsPlaying();
        if (!looping) {
            player->SetClip(clip);
            player->Play();
        }
        float pitch = player->GetPitch();
        co_await engine::WaitForSeconds(clip->length() / (pitch > 0 ? pitch : 1) * timescale);
    }
    if (onComplete) onComplete();
}

void AudioGameMgr::PlayMusicSet(std::string set, float volume) {
    backup = music;
    music = set;
    if (!menable) return;
    musicTask.Stop();
    auto playlist = std::make_shared<Playlist>();
    playlist->paths = SplitSet(set);
    std::shared_ptr<engine::AudioClip> clip = Load(playlist->paths.front());
    if (!clip || !audio) return;
    audio->SetLoop(true);
    audio->SetVolume(volume);
    musicTask = GetEngine().Tasks().Start(
        Play(audio, clip, 1, [this, playlist] { NextTrack(playlist); }), kMusicTask, this);
}

void AudioGameMgr::NextTrack(const std::shared_ptr<Playlist>& playlist) {
    playlist->index = (playlist->index + 1) % playlist->paths.size();
    std::shared_ptr<engine::AudioClip> clip = Load(playlist->paths[playlist->index]);
    musicTask = GetEngine().Tasks().Start(
        Play(audio, clip, 1, [this, playlist] { NextTrack(playlist); }, true), kMusicTask, this);
}

void AudioGameMgr::PauseMusic() {
    musicTask.Stop();
    if (audio) audio->Pause();
}

void AudioGameMgr::StopMusic() {
    musicTask.Stop();
    if (audio) audio->Stop();
}

void AudioGameMgr::BackMusic() {
    if (backup) PlayMusicSet(*backup, 1.0f);
}

void AudioGameMgr::PlayButClickSound(const std::string& sound) {
    const std::string& name = sound.empty() ? CLICK_SOUND : sound;
    if (name.empty()) return;
    PlaySound(name, volume, 1);
}

void AudioGameMgr::PlaySound(const std::string& path, float volume, float timescale) {
    if (!isInit || !senable) return;
    engine::AudioSource* player = GetPlayer();
    player->SetVolume(volume);
    std::shared_ptr<engine::AudioClip> clip = Load(path);
    engine::Ref<engine::AudioSource> held(player);
    GetEngine().Tasks().Start(Play(held, clip, timescale,
                                   [this, held] {
                                       if (engine::AudioSource* p = held.Get()) DelPlayer(p);
                                   }),
                              {}, this);
}

void AudioGameMgr::PlayLoopSound(const std::string& key, const std::string& path, float volume) {
    engine::AudioSource* player = LoopPlayer(key);
    if (!player) {
        player = GetPlayer();
        player->SetLoop(true);
        player->SetVolume(senable ? volume : 0.0f);
        loops[key] = player;
    }
    std::shared_ptr<engine::AudioClip> clip = Load(path);
    if (!clip) {
        loops.erase(key);
        DelPlayer(player);
        return;
    }
    GetEngine().Tasks().Start(Play(player, clip, 1, nullptr), {}, this);
}

void AudioGameMgr::StopLoopSound(const std::string& key) {
    auto it = loops.find(key);
    if (it == loops.end()) return;
    if (engine::AudioSource* player = it->second.Get()) DelPlayer(player);
    loops.erase(it);
}

engine::AudioSource* AudioGameMgr::LoopPlayer(const std::string& key) const {
    auto it = loops.find(key);
    return it == loops.end() ? nullptr : it->second.Get();
}

engine::AudioSource* AudioGameMgr::GetPlayer() {
    while (!queue.empty()) {
        engine::AudioSource* player = queue.front().Get();
        queue.pop_front();
        if (player) return player;
    }
    engine::Node* node = engine::Node::Create("AudioPlayer", GetNode());
    return node->AddComponent<engine::AudioSource>();
}

void AudioGameMgr::DelPlayer(engine::AudioSource* player) {
    if (player->IsPlaying()) player->Stop();
    player->SetLoop(false);
    queue.push_back(player);
}

void AudioGameMgr::SetSEnable(bool value) {
    if (value != senable)
        for (auto& [key, player] : loops)
            if (engine::AudioSource* p = player.Get()) p->SetVolume(value ? 1.0f : 0.0f);
    senable = value;
    engine::Preferences::SetInt(SOUND_SET, value ? 1 : 0);
}

void AudioGameMgr::SetMEnable(bool value) {
    menable = value;
    engine::Preferences::SetInt(MUSIC_SET, value ? 1 : 0);
    if (!value)
        StopMusic();
    else if (music)
        PlayMusicSet(*music, 1.0f);
}

// --- video ------------------------------------------------------------------------------------

void AudioGameMgr::PlayVideo(const std::string& path, engine::ScriptFunctionRef callback) {
    std::function<void()> done;
    if (callback) done = [callback] { callback->Call({}); };
    ShowVideo(path, std::move(done));
}

void AudioGameMgr::ShowVideo(const std::string& path, std::function<void()> callback) {
    std::shared_ptr<engine::Template> prefab;
    if (loaders_.prefab)
        prefab = loaders_.prefab(VIDEO_TEMPLATE);
    else if (AssetGameMgr* assets = AppFacade::Instance()->GetManager<AssetGameMgr>())
        prefab = assets->LoadTemplate(VIDEO_TEMPLATE);
    if (!prefab)
        throw std::runtime_error(std::string("the video template '") + VIDEO_TEMPLATE +
                                 "' cannot be created");
    // One video is tracked at a time; one still shown ends as if it had finished.
    if (videoplayer) CloseVideo();
    DepthGameMgr* depth = AppFacade::Instance()->GetManager<DepthGameMgr>();
    engine::Node* instance = prefab->Instantiate(depth ? depth->GetUIGuide() : nullptr);
    instance->localScale = {1, 1, 1};
    videoplayer = instance;

    std::shared_ptr<engine::VideoClip> clip;
    if (loaders_.video)
        clip = loaders_.video(path);
    else if (AssetGameMgr* assets = AppFacade::Instance()->GetManager<AssetGameMgr>())
        clip = assets->LoadVideoClip(path);
    if (!clip) engine::Log::Warning("video clip '" + path + "' is not in any bundle");
    videoplaycallback = std::move(callback);

    auto* player = instance->GetComponentInChildren<engine::VideoPlayer>();
    auto* sound = instance->GetComponentInChildren<engine::AudioSource>();
    if (!player) {
        engine::Log::Warning(std::string("the video template '") + VIDEO_TEMPLATE +
                             "' holds no video player");
        return CloseVideo();
    }
    mVideo = player;
    player->SetClip(clip);
    player->SetTargetAudioSource(0, sound);
    player->prepareCompleted = [this](engine::VideoPlayer*) {
        Util::Log("开始播放");
        if (audio) audio->Pause();
        GetEngine().Tasks().Start(Watch(), kVideoWatcher, this);
    };
    // A movie that cannot play closes at once rather than leaving a black screen up.
    player->errorReceived = [this](engine::VideoPlayer*, const std::string&) {
        GetEngine().Tasks().Start(Watch(), kVideoWatcher, this);
    };
    player->Prepare();
}

engine::Task AudioGameMgr::Watch() {
    while (true) {
        co_await engine::NextFrame();
        engine::VideoPlayer* player = mVideo.Get();
        if (!player || !player->IsPlaying()) break;
    }
    Util::Log("播放完成");
    CloseVideo();
}

void AudioGameMgr::CloseVideo() {
    GetEngine().Tasks().Stop(kVideoWatcher, this);
    if (engine::Node* instance = videoplayer.Get()) engine::Object::DestroyImmediate(instance);
    videoplayer = nullptr;
    mVideo = nullptr;
    if (audio) audio->UnPause();
    std::function<void()> callback = std::move(videoplaycallback);
    videoplaycallback = nullptr;
    if (callback) callback();
}

void AudioGameMgr::StopPlayVideo() {
    engine::VideoPlayer* player = mVideo.Get();
    if (!videoplayer) return;
    Util::Log("停止播放");
    if (player) player->Stop();
    // Not yet prepared, no watcher is looking: start one, which sees a stopped player.
    if (!GetEngine().Tasks().IsRunning(kVideoWatcher))
        GetEngine().Tasks().Start(Watch(), kVideoWatcher, this);
}

void AudioGameMgr::PausePlayVideo() {
    engine::VideoPlayer* player = mVideo.Get();
    if (!videoplayer) return;
    Util::Log("暂停播放");
    if (player) player->Pause();
    if (!GetEngine().Tasks().IsRunning(kVideoWatcher))
        GetEngine().Tasks().Start(Watch(), kVideoWatcher, this);
}

}  // namespace host
