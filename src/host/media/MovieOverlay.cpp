#include "host/media/MovieOverlay.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneLoader.h"
#include "engine/media/AudioSource.h"
#include "engine/ui/RectTransform.h"
#include "host/core/GameConst.h"
#include "host/util/SafePath.h"

namespace host {

GH_TYPE(MovieOverlay, "MovieOverlay") {
    t.Base<engine::Behaviour>().Component().HiddenFromScripts();
}

namespace {

// The highest sorting order a canvas takes, so nothing of the game's draws over the movie.
const char* kOverlay = R"({"name": "Movie", "rect": {},
  "components": [{"type": "Canvas", "fields": {"overrideSorting": true, "sortingOrder": 32767}},
                 {"type": "CanvasScaler", "fields": {"referenceResolution": [720, 1280]}},
                 {"type": "GraphicRaycaster"},
                 {"type": "Image", "fields": {"color": [0, 0, 0, 1]}},
                 {"type": "MovieOverlay"}],
  "children": [
    {"name": "Picture", "rect": {"sizeDelta": [0, 0]},
     "components": [{"type": "RawImage", "fields": {"raycastTarget": false}},
                    {"type": "VideoPlayer"}],
     "children": [{"name": "Sound", "components": [{"type": "AudioSource"}]}]}]})";

}  // namespace

engine::Node* MovieOverlay::Show(const std::string& name) {
    if (!SafePath::IsSafeRelative(name)) {
        engine::Log::Warning("the movie '" + name + "' is refused: " + SafePath::Refusal(name));
        return nullptr;
    }
    engine::Engine& engine = *engine::Engine::Current();
    engine::Node* root =
        engine::SceneLoader::BuildNode(nlohmann::json::parse(kOverlay), nullptr, engine, "movie");
    engine::Node* picture = root->GetChild(0);
    auto* player = picture->GetComponent<engine::VideoPlayer>();
    player->url = GameConst::StreamPath() + name;
    player->SetTargetAudioSource(0, picture->GetChild(0)->GetComponent<engine::AudioSource>());
    engine::Ref<engine::Node> overlay(root);
    auto close = [overlay] {
        if (engine::Node* n = overlay.Get()) engine::Object::Destroy(n);
    };
    player->loopPointReached = [close](engine::VideoPlayer*) { close(); };
    player->errorReceived = [close](engine::VideoPlayer*, const std::string&) { close(); };
    return root;
}

void MovieOverlay::OnPointerDown(engine::PointerEventData*) {
    engine::Object::Destroy(GetNode());
}

// Letterboxed: the whole picture, as large as the screen allows, its aspect kept.
void MovieOverlay::FitPicture() {
    engine::Node* picture = GetNode()->GetChild(0);
    auto* player = picture->GetComponent<engine::VideoPlayer>();
    auto* screen = GetNode()->GetComponent<engine::RectTransform>();
    auto* rect = picture->GetComponent<engine::RectTransform>();
    if (!player->IsPrepared() || !screen || !rect || player->GetWidth() <= 0) return;
    engine::Rect area = screen->GetRect();
    float scale = std::min(area.width / player->GetWidth(), area.height / player->GetHeight());
    rect->sizeDelta = {player->GetWidth() * scale, player->GetHeight() * scale};
    fitted_ = true;
}

void MovieOverlay::Update() {
    if (!fitted_) FitPicture();
}

}  // namespace host
