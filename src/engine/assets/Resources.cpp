#include "engine/assets/Resources.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/io/Package.h"

namespace engine {
namespace {
struct State {
    Resources::Source source;
    std::map<std::string, std::shared_ptr<Template>> cache;
    std::map<std::string, std::shared_ptr<Texture2D>> textures;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void Resources::SetSource(Source source) {
    S().source = std::move(source);
    S().cache.clear();
    S().textures.clear();
}

std::shared_ptr<Template> Resources::LoadTemplate(const std::string& name) {
    auto& s = S();
    if (auto it = s.cache.find(name); it != s.cache.end()) return it->second;
    if (!s.source) return nullptr;
    std::optional<std::string> text = s.source(name);
    if (!text) return nullptr;
    auto t = Template::Parse(*text, "resources/" + name + ".json");
    s.cache[name] = t;
    return t;
}

std::shared_ptr<Texture2D> Resources::LoadTexture(const std::string& name) {
    auto& s = S();
    if (auto it = s.textures.find(name); it != s.textures.end()) return it->second;
    std::string path = "resources/" + name + ".png";
    if (name.empty() || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name.find("..") != std::string::npos) {
        Log::Warning(path + ": an image name may not leave the resources folder");
        return nullptr;
    }
    Package* package = Package::Current();
    if (!package || !package->Exists(path)) {
        Log::Warning(path + ": no such image in the package");
        return nullptr;
    }
    std::vector<uint8_t> bytes = package->ReadFile(path);
    auto texture = Texture2D::Decode(bytes, path);
    s.textures[name] = texture;
    return texture;
}

void Resources::UnloadUnused() {
    std::erase_if(S().cache, [](const auto& entry) { return entry.second.use_count() == 1; });
    std::erase_if(S().textures, [](const auto& entry) { return entry.second.use_count() == 1; });
}

}  // namespace engine
