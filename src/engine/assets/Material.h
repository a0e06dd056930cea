#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/Texture2D.h"

namespace engine {

// A shader name with its named values. The payload is
//   {"shader": "...", "floats": {"_Cutoff": 0.5}, "colors": {"_Color": [r,g,b,a]},
//    "textures": {"_MainTex": "ui/main/panel.png"}}
// where textures are asset paths, resolved when the material is loaded.
class Material : public Object {
    GH_TYPE_BODY(Material)

public:
    using TextureResolver = std::function<std::shared_ptr<Texture2D>(const std::string& path)>;

    explicit Material(std::string shader = {}) : shader_(std::move(shader)) {}

    // Throws std::runtime_error naming `source` (and the line for a syntax error) when the
    // payload is not a material. A path `resolve` cannot find leaves its texture null.
    static std::shared_ptr<Material> Parse(std::string_view json, const std::string& source,
                                           const TextureResolver& resolve);
    // The texture paths of a payload, once each, for the pack step. Throws
    // std::runtime_error when "textures" is not an object of paths.
    static std::vector<std::string> ReferencedPaths(const nlohmann::json& payload);

    const std::string& shader() const { return shader_; }
    // A private copy with the same shader and values, for one graphic to change alone.
    std::shared_ptr<Material> Clone() const;

    // A missing float reads 0 and a missing colour transparent black.
    float GetFloat(const std::string& name) const;
    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    Color GetColor(const std::string& name) const;
    void SetColor(const std::string& name, Color color) { colors_[name] = color; }
    bool HasProperty(const std::string& name) const;
    const std::map<std::string, float>& Floats() const { return floats_; }
    const std::map<std::string, Color>& Colors() const { return colors_; }

    std::shared_ptr<Texture2D> GetTexture(const std::string& name) const;
    // Any texture, a render texture too; nil takes it away.
    void SetTexture(const std::string& name, std::shared_ptr<Texture2D> texture);
    const std::map<std::string, std::string>& TexturePaths() const { return texturePaths_; }
    // Every named texture, those from the payload's paths and those set since.
    const std::map<std::string, std::shared_ptr<Texture2D>>& Textures() const { return textures_; }

private:
    std::string shader_;
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
    std::map<std::string, std::string> texturePaths_;
    std::map<std::string, std::shared_ptr<Texture2D>> textures_;
};

}  // namespace engine
