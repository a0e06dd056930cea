#pragma once

namespace engine {

// An OpenGL ES 3 context the renderer draws with; the window's and the headless one differ
// only in how they are made and made current.
class GlContext {
public:
    virtual ~GlContext() = default;
    virtual void MakeCurrent() = 0;
};

}  // namespace engine
