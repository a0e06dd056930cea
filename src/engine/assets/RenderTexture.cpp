#include "engine/assets/RenderTexture.h"

#include <stdexcept>
#include <string>

namespace engine {

GH_TYPE(RenderTexture, "RenderTexture") {
    t.Namespace("engine");
    t.Base<Texture2D>();
    t.Constructor<int32_t, int32_t>().Params({"width", "height"});
    t.Constructor<int32_t, int32_t, int32_t>().Params({"width", "height", "depth"});
    t.Property("depth", &RenderTexture::depth);
    t.Method("Create", &RenderTexture::Create);
    t.Method("Release", &RenderTexture::Release);
    t.Method("IsCreated", &RenderTexture::IsCreated);
}

namespace {

// Checked before anything is allocated, so a hostile size asks for no memory.
std::vector<uint8_t> Blank(int width, int height, int depth) {
    auto inRange = [](int side) { return side >= 1 && side <= Texture2D::kMaxSize; };
    if (!inRange(width) || !inRange(height) || depth < 0)
        throw std::invalid_argument("RenderTexture: " + std::to_string(width) + "x" +
                                    std::to_string(height) + " with depth " +
                                    std::to_string(depth) + " is out of range");
    return std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth)
    : Texture2D(width, height, Blank(width, height, depth)), depth_(depth) {}

bool RenderTexture::Create() {
    created_ = true;
    return true;
}

void RenderTexture::Release() {
    created_ = false;
    ++generation_;
}

}  // namespace engine
