#pragma once

#include <string>
#include <vector>

namespace engine {

// The shader programs compiled into the executable, by the names materials give them. Every
// program shares one vertex stage; a fragment stage defines `vec4 shade()`, returning a
// premultiplied colour.
namespace shaders {

inline constexpr const char* kDefault = "UI/Default";

const char* VertexSource();
// The fragment source of a named program, or nullptr for a name no program has.
const char* FragmentSource(const std::string& name);
std::vector<std::string> Names();

}  // namespace shaders
}  // namespace engine
