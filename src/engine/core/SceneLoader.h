#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Node.h"

namespace engine {

class Engine;

// Builds nodes from their JSON description, the one format of scenes and templates:
//   { "name": "...", "tag": "...", "active": true, "position": [x,y,z], "rotation": [x,y,z],
//     "scale": [x,y,z], "rect": { RectTransform fields }, "components": [
//       { "type": "TypeName", "fields": { "field": value } } ], "children": [ ... ] }
// A scene is { "roots": [ node, ... ] }. Components wake only once the whole tree exists.
class SceneLoader {
public:
    // `source` names the file in error messages.
    static void BuildScene(const std::string& text, Engine& engine, const std::string& source);
    static Node* BuildNode(const nlohmann::json& description, Node* parent, Engine& engine,
                           const std::string& source);
};

// A template (prefab): a node tree kept as its description and built anew on instantiation.
class Template : public Object {
    GH_TYPE_BODY(Template)

public:
    // Throws std::runtime_error naming `source` when the text is not a node description.
    static std::shared_ptr<Template> Parse(const std::string& text, const std::string& source);

    // A template that copies a live node (a list's renderer kept in the screen itself): its
    // subtree, components and their readable and writable members, with references inside
    // the subtree pointing into the copy. The copy is active whatever the original is.
    static std::shared_ptr<Template> FromNode(Node* prototype);

    // Builds an instance named "<name>(Clone)" below `parent` (a root when null).
    Node* Instantiate(Node* parent, Engine* engine = nullptr) const;
    const std::string& Source() const { return source_; }
    const nlohmann::json& Description() const { return *description_; }

private:
    std::shared_ptr<nlohmann::json> description_;
    Ref<Node> prototype_;
    std::string source_;
};

}  // namespace engine
