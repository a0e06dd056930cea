/*
 * Makes, activates and destroys a headless EGL context on a display shared by the process.
 * Construction opens the display on first need, chooses a configuration, creates the context and
 * makes it current; a failing step throws with EGL's error code. The display is not terminated
 * here, so destroying one context leaves the others usable.
 */
#include "engine/render/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <stdexcept>
#include <string>

namespace engine {
namespace {

// eglGetError also resets the error, so this has to be the first EGL call after the one that
// failed.
[[noreturn]] void Fail(const std::string& step) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    throw std::runtime_error("cannot start OpenGL ES headless: " + step + " failed (EGL error " +
                             code + ")");
}

// One display for the process: EGL counts initialisations per display, and terminating it
// under a context that another renderer still uses would pull that context away.
EGLDisplay Display() {
    // An exception leaves the static uninitialised, so a later call tries again.
    static EGLDisplay display = [] {
        EGLDisplay d =
            eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d == EGL_NO_DISPLAY) Fail("opening the surfaceless display");
        if (!eglInitialize(d, nullptr, nullptr)) Fail("eglInitialize");
        return d;
    }();
    return display;
}

}  // namespace

EglContext::EglContext() {
    EGLDisplay display = Display();
    if (!eglBindAPI(EGL_OPENGL_ES_API)) Fail("choosing OpenGL ES");
    // No window surface will ever be made: any configuration that renders ES 3 will do.
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE,
                                    EGL_DONT_CARE, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // A search without a match still succeeds, with a count of zero.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0)
        Fail("finding an OpenGL ES 3 configuration");
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                     EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) Fail("creating an OpenGL ES 3.0 context");
    context_ = context;
    MakeCurrent();
}

EglContext::~EglContext() {
    EGLDisplay display = Display();
    // EGL puts off destroying a context that is current, so it is released first.
    if (eglGetCurrentContext() == context_)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context_);
}

void EglContext::MakeCurrent() {
    // Both tests are needed: EGL may still name this context although one of another library was
    // made current since.
    if (WasLastMadeCurrent(this) && eglGetCurrentContext() == context_) return;
    if (!eglMakeCurrent(Display(), EGL_NO_SURFACE, EGL_NO_SURFACE, context_))
        Fail("making the context current");
    MadeCurrent(this);
}

}  // namespace engine
