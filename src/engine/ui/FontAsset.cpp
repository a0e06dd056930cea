#include "engine/ui/FontAsset.h"

#include "engine/ui/Font.h"

namespace engine {

GH_TYPE(FontAsset, "Font") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Property("path", &FontAsset::path);
}

FontAsset::FontAsset(std::vector<uint8_t> payload, const std::string& path,
                     const std::string& name, const std::string& source)
    : path_(path.empty() ? name : path) {
    SetName(name);
    std::vector<std::string> names;
    for (const std::string& n : {path, name})
        if (!n.empty()) names.push_back(n);
    Font::Register(names, std::move(payload), source);
}

}  // namespace engine
