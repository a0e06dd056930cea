#pragma once

#include "engine/render/GlContext.h"

namespace engine {

// A headless OpenGL ES 3.0 context on EGL's surfaceless platform; the renderer draws into a
// framebuffer object of its own, so no surface is needed.
class EglContext : public GlContext {
public:
    // Throws std::runtime_error saying which step failed.
    EglContext();
    ~EglContext() override;
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;
    void MakeCurrent() override;

private:
    void* context_ = nullptr;
};

}  // namespace engine
