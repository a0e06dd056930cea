#pragma once

namespace engine {

// An OpenGL ES 3 context the renderer draws with; the window's and the headless one differ
// only in how they are made and made current.
class GlContext {
public:
    virtual ~GlContext() {
        if (last_ == this) last_ = nullptr;
    }
    virtual void MakeCurrent() = 0;

protected:
    // The context this thread last made current, of either kind. A window's context and a
    // headless one are made current through different libraries, each remembering only its
    // own, so after a switch between kinds neither library's idea of "current" can be trusted.
    static bool WasLastMadeCurrent(const GlContext* context) { return last_ == context; }
    static void MadeCurrent(const GlContext* context) { last_ = context; }

private:
    inline static thread_local const GlContext* last_ = nullptr;
};

}  // namespace engine
