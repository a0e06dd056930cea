#include "engine/assets/TextAsset.h"

namespace engine {

std::string TextAsset::text() const {
    // Editors on some systems start files with a byte order mark, which no script or JSON
    // reader that takes the text wants to see.
    bool bom = bytes_.size() >= 3 && bytes_[0] == 0xef && bytes_[1] == 0xbb && bytes_[2] == 0xbf;
    return std::string(bytes_.begin() + (bom ? 3 : 0), bytes_.end());
}

GH_TYPE(TextAsset, "TextAsset") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Property("text", &TextAsset::text);
    t.Property("length", &TextAsset::length);
}

}  // namespace engine
