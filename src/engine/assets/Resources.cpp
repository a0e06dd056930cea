#include "engine/assets/Resources.h"

#include <map>

namespace engine {
namespace {
struct State {
    Resources::Source source;
    std::map<std::string, std::shared_ptr<Template>> cache;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void Resources::SetSource(Source source) {
    S().source = std::move(source);
    S().cache.clear();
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

void Resources::UnloadUnused() {
    std::erase_if(S().cache, [](const auto& entry) { return entry.second.use_count() == 1; });
}

}  // namespace engine
