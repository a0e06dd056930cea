/*
 * Draws the engine's canvases with OpenGL ES 3 into an offscreen framebuffer, after first filling
 * the render textures that canvases or cameras draw into. Render drops GL objects whose owners are
 * gone, collects the draw items, plans the passes, turns the items into vertices and batches on
 * the CPU, uploads both buffers once and then draws pass by pass. Textures and render targets are
 * cached by instance ID and checked against a version or generation. Batches must be stored in
 * pass order, because the draw loop walks them with a single iterator. Blending expects
 * premultiplied colour.
 */
#include "engine/render/GlesRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <utility>

#include "engine/assets/Material.h"
#include "engine/assets/RenderTexture.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/DriverModules.h"
#include "engine/render/Shaders.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// The vertex as it lies in the vertex buffer, 72 bytes without padding: position at 0, uv at 8,
// color at 16, the extra uvs at 20, 28 and 36, normal at 44 and tangent at 56. The constructor
// describes this layout to GL with offsetof, so a new field also needs an attribute there.
struct GlesRenderer::GpuVertex {
    float position[2];
    float uv[2];
    uint8_t color[4];
    float uv1[2], uv2[2], uv3[2];
    float normal[3];
    float tangent[4];
};

namespace {

uint8_t Channel(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Returns a shader object that the caller must delete. On failure the object is deleted here,
// after its log has been read, and the exception carries the log, cut to what the buffer holds.
unsigned CompileStage(GLenum stage, const char* source, const std::string& name) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error("shader " + name + " does not compile: " + log);
    }
    return shader;
}

// Channels a canvas did not enable read zero, whatever the mesh effects left in them.
void CopyChannels(const UIVertex& v, int channels, GlesRenderer::GpuVertex& out) {
    auto two = [](float* dst, Vector2 src, bool on) {
        dst[0] = on ? src.x : 0;
        dst[1] = on ? src.y : 0;
    };
    two(out.uv1, v.uv1, channels & Canvas::TexCoord1);
    two(out.uv2, v.uv2, channels & Canvas::TexCoord2);
    two(out.uv3, v.uv3, channels & Canvas::TexCoord3);
    bool normal = channels & Canvas::Normal, tangent = channels & Canvas::Tangent;
    out.normal[0] = normal ? v.normal.x : 0;
    out.normal[1] = normal ? v.normal.y : 0;
    out.normal[2] = normal ? v.normal.z : 0;
    for (int i = 0; i < 4; ++i) out.tangent[i] = tangent ? v.tangent[i] : 0;
}

}  // namespace

// A name the program does not use is cached too, as -1, so GL is asked once per name. GL ignores a
// glUniform call with location -1, which lets callers set uniforms that a shader leaves out.
int GlesRenderer::Program::Uniform(const std::string& name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    return uniforms[name] = glGetUniformLocation(id, name.c_str());
}

// Sets up what lasts as long as the renderer: the screen framebuffer, the programs, the vertex
// layout and the white texture. The programs are compiled here rather than on first use, so a
// broken shader fails at construction and not in the middle of a frame.
GlesRenderer::GlesRenderer(std::unique_ptr<GlContext> context, int width, int height)
    : context_(std::move(context)), width_(width), height_(height) {
    context_->MakeCurrent();
    // Comes after the context is current, because only modules that are already mapped get pinned.
    PinDriverModules();
    MakeTarget();
    for (const std::string& name : shaders::Names())
        programs_[name] = Compile(name, shaders::FragmentSource(name));

    glGenVertexArrays(1, &vertexArray_);
    // Bound before the buffers and attributes: a vertex array records the attribute setup and the
    // element buffer binding made while it is bound, and Render relies on that record.
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    // With a buffer bound to GL_ARRAY_BUFFER, GL reads the pointer argument as a byte offset into
    // it. Compile binds no attribute locations, so the vertex shader itself has to place its
    // inputs at the indices used below.
    auto attrib = [](GLuint index, GLint size, GLenum type, bool normalise, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, type, normalise ? GL_TRUE : GL_FALSE,
                              sizeof(GpuVertex), reinterpret_cast<const void*>(offset));
    };
    attrib(0, 2, GL_FLOAT, false, offsetof(GpuVertex, position));
    attrib(1, 2, GL_FLOAT, false, offsetof(GpuVertex, uv));
    // Normalised, so that a byte of 255 reaches the shader as 1.0.
    attrib(2, 4, GL_UNSIGNED_BYTE, true, offsetof(GpuVertex, color));
    attrib(3, 2, GL_FLOAT, false, offsetof(GpuVertex, uv1));
    attrib(4, 2, GL_FLOAT, false, offsetof(GpuVertex, uv2));
    attrib(5, 2, GL_FLOAT, false, offsetof(GpuVertex, uv3));
    attrib(6, 3, GL_FLOAT, false, offsetof(GpuVertex, normal));
    attrib(7, 4, GL_FLOAT, false, offsetof(GpuVertex, tangent));

    // Bound for items without a main texture, so unit 0 has a texture to sample for them as well.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlesRenderer::~GlesRenderer() {
    // GL deletes objects of whichever context is current, so this renderer's own must be current
    // first. The member context_ outlives this body and is destroyed after it.
    context_->MakeCurrent();
    for (auto& [id, cached] : textures_) glDeleteTextures(1, &cached.id);
    for (auto& [id, target] : targets_) DropTarget(target);
    for (auto& [name, program] : programs_) glDeleteProgram(program.id);
    glDeleteTextures(1, &whiteTexture_);
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colorBuffer_);
    glDeleteRenderbuffers(1, &stencilBuffer_);
}

// Makes the framebuffer that stands for the screen, at the size given to the constructor, and
// leaves it bound. Masks need the stencil half of the combined buffer; the depth half is not
// tested.
void GlesRenderer::MakeTarget() {
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &colorBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    glGenRenderbuffers(1, &stencilBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, stencilBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              stencilBuffer_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("cannot make a " + std::to_string(width_) + "x" +
                                 std::to_string(height_) + " framebuffer");
}

// Links the shared vertex shader with the given fragment shader. The name serves only the error
// messages.
GlesRenderer::Program GlesRenderer::Compile(const std::string& name, const char* fragment) {
    GLuint vs = CompileStage(GL_VERTEX_SHADER, shaders::VertexSource(), name);
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment, name);
    Program program;
    program.id = glCreateProgram();
    glAttachShader(program.id, vs);
    glAttachShader(program.id, fs);
    glLinkProgram(program.id);
    // GL keeps a deleted shader alive while it is attached, so both go away together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program.id, sizeof log, nullptr, log);
        glDeleteProgram(program.id);
        throw std::runtime_error("shader " + name + " does not link: " + log);
    }
    return program;
}

// Falls back to the default program for a null material, an empty shader name or an unknown one,
// and warns once for each unknown name. Batches keep the address of the result, so programs_ must
// not lose entries while batches are pending.
GlesRenderer::Program& GlesRenderer::ProgramFor(const Material* material) {
    if (material && !material->shader().empty()) {
        auto it = programs_.find(material->shader());
        if (it != programs_.end()) return it->second;
        if (!unknownShadersWarned_[material->shader()]) {
            unknownShadersWarned_[material->shader()] = true;
            Log::Warning("no shader named \"" + material->shader() + "\"; drawing with " +
                         shaders::kDefault);
        }
    }
    return programs_.at(shaders::kDefault);
}

// Returns the GL copy of a texture, uploading the pixels when there is no copy yet or the version
// has moved on. Filter and mipmap settings are applied on the same path, together with the pixels.
// An upload leaves the texture bound to whichever unit is active.
const GlesRenderer::CachedTexture& GlesRenderer::TextureFor(Texture2D* texture) {
    CachedTexture& cached = textures_[texture->GetInstanceID()];
    if (cached.id && cached.version == texture->version()) return cached;
    bool fresh = !cached.id;
    if (fresh) {
        glGenTextures(1, &cached.id);
        // Weak, so the cache does not keep the asset alive; Render deletes the GL texture once
        // this has expired.
        cached.owner = texture->weak_from_this();
    }
    glBindTexture(GL_TEXTURE_2D, cached.id);
    // Premultiplied from the start, so that bilinear filtering never drags the colour of
    // transparent texels into an edge.
    auto src = texture->Pixels();
    std::vector<uint8_t> rgba(src.size());
    for (size_t i = 0; i < src.size(); i += 4) {
        unsigned a = src[i + 3];
        // Adding 127 rounds to nearest: 201 at alpha 128 is 100.9 and becomes 101, where plain
        // division would give 100. At alpha 255 the value stays as it is.
        for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<uint8_t>((src[i + c] * a + 127) / 255);
        rgba[i + 3] = static_cast<uint8_t>(a);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Storage is allocated again only when the size differs; otherwise the pixels are overwritten
    // in place.
    if (fresh || cached.width != texture->width() || cached.height != texture->height())
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, rgba.data());
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width(), texture->height(), GL_RGBA,
                        GL_UNSIGNED_BYTE, rgba.data());
    bool linear = texture->filterMode() == Texture2D::FilterMode::Bilinear;
    bool mip = texture->mipmaps();
    // Needs the new base level in place, so it follows the upload. The mipmap filters below need
    // these smaller levels, or the texture would be incomplete.
    if (mip) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mip ? (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST)
                        : (linear ? GL_LINEAR : GL_NEAREST));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    cached.width = texture->width();
    cached.height = texture->height();
    cached.version = texture->version();
    ++uploads_;
    return cached;
}

// Render textures are tested for first, since what they show lives in a GPU target and not in
// uploaded pixels. The call can create that target, which rebinds the framebuffer, so it has to
// happen for a texture before the passes are drawn.
unsigned GlesRenderer::TextureId(Texture2D* texture) {
    if (auto* target = dynamic_cast<RenderTexture*>(texture)) return TargetFor(*target).texture;
    return TextureFor(texture).id;
}

// Resets the record to zeros as well. A zero texture is how TargetFor recognises an entry that has
// no GL objects, and a zero depthBuffer means none was made.
void GlesRenderer::DropTarget(Target& target) {
    glDeleteFramebuffers(1, &target.framebuffer);
    glDeleteTextures(1, &target.texture);
    if (target.depthBuffer) glDeleteRenderbuffers(1, &target.depthBuffer);
    target = {};
}

// Returns the GPU side of a render texture, rebuilt when its generation or size no longer matches.
// Building one leaves its framebuffer bound and changes the viewport, scissor test, colour mask
// and clear colour; Render sets these again at the start of each pass.
GlesRenderer::Target& GlesRenderer::TargetFor(RenderTexture& texture) {
    Target& target = targets_[texture.GetInstanceID()];
    if (target.texture && target.generation == texture.generation() &&
        target.width == texture.width() && target.height == texture.height())
        return target;
    if (target.texture) DropTarget(target);
    // Drawing into or showing a texture nobody created creates it, as a script expects.
    texture.Create();
    target.owner = texture.weak_from_this();
    // Read after Create, so that a generation changed by that call is the one remembered.
    target.generation = texture.generation();
    int w = texture.width(), h = texture.height();
    target.width = w;
    target.height = h;
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint filter = texture.filterMode() == Texture2D::FilterMode::Bilinear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    // Without a stencil buffer GL lets stencil tests pass, so masks cut nothing in such a texture.
    if (texture.depth() > 0) {
        glGenRenderbuffers(1, &target.depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, target.depthBuffer);
        bool stencil = texture.HasStencil();
        glRenderbufferStorage(GL_RENDERBUFFER, stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16,
                              w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                  stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, target.depthBuffer);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("cannot make a " + std::to_string(w) + "x" + std::to_string(h) +
                                 " render texture");
    // Fresh storage holds whatever the driver left there; a new texture shows nothing.
    glViewport(0, 0, w, h);
    // glClear obeys the scissor box and the colour mask, and an earlier draw may have left either
    // one restricting it.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    return target;
}

namespace {

// The canvas or camera whose texture an item lands in; null for the screen.
const void* PassSource(const Canvas::DrawItem& item) {
    // A canvas with its own target wins over a camera. Items that yield null match the last
    // planned pass, whose source is null too.
    if (item.target) return item.target;
    return item.camera && item.camera->Target() ? item.camera : nullptr;
}

// Every texture a graphic samples: its main texture and its material's.
template <class F>
void ForEachShownTexture(const Graphic& graphic, F&& f) {
    // May pass a null pointer, so the callbacks have to cope with one.
    f(graphic.GetMainTexture());
    if (const Material* material = graphic.GetMaterial())
        for (const auto& [name, texture] : material->Textures()) f(texture.get());
}

}  // namespace

// Makes one pass for each canvas or camera that draws into a texture, orders them so that a
// texture is filled before it is shown, and puts the screen last. Targets are created here too,
// through TargetFor, so that their framebuffers exist before drawing starts.
void GlesRenderer::PlanPasses(const std::vector<Canvas::DrawItem>& items) {
    // A pass together with the render textures its items sample, which decide what it has to wait
    // for.
    struct Planned {
        Pass pass;
        std::vector<const RenderTexture*> reads;
    };
    std::vector<Planned> planned;
    for (const Canvas::DrawItem& item : items) {
        const void* source = PassSource(item);
        if (!source) continue;
        auto it = std::find_if(planned.begin(), planned.end(),
                               [&](const Planned& p) { return p.pass.source == source; });
        if (it == planned.end()) {
            RenderTexture& texture = *item.Surface();
            // A canvas texture starts transparent, a camera's texture with that camera's
            // background.
            Color clear = item.target ? Color{0, 0, 0, 0} : item.camera->backgroundColor;
            planned.push_back({{TargetFor(texture).framebuffer, texture.width(), texture.height(),
                                source, &texture, clear, true},
                               {}});
            it = planned.end() - 1;
        }
        ForEachShownTexture(*item.graphic, [&](Texture2D* texture) {
            if (auto* target = dynamic_cast<const RenderTexture*>(texture))
                it->reads.push_back(target);
        });
    }
    // Writers before readers, in the order the passes were met otherwise; a ring of passes
    // that show each other is broken at its first.
    passes_.clear();
    std::vector<bool> done(planned.size());
    // True while another pass that is not placed yet draws into a texture this one shows. A pass
    // that shows its own texture does not wait for itself; AddItem leaves such items out.
    auto waits = [&](size_t i) {
        for (size_t j = 0; j < planned.size(); ++j)
            if (j != i && !done[j] &&
                std::count(planned[i].reads.begin(), planned[i].reads.end(), planned[j].pass.texture))
                return true;
        return false;
    };
    // Places one pass per round, searching from the front each time. If A shows B's texture and C
    // shows neither, the order becomes B, A, C.
    for (size_t n = 0; n < planned.size(); ++n) {
        size_t next = planned.size();
        for (size_t i = 0; i < planned.size() && next == planned.size(); ++i)
            if (!done[i] && !waits(i)) next = i;
        // No pass is ready, so the rest contains a ring. The first unplaced pass goes ahead and
        // shows what the other texture held before this frame's drawing.
        if (next == planned.size())
            next = static_cast<size_t>(std::find(done.begin(), done.end(), false) - done.begin());
        done[next] = true;
        Pass pass = planned[next].pass;
        // When two sources share a texture, the first pass clears it and later ones draw on top; a
        // second clear would wipe the first one's work.
        for (const Pass& earlier : passes_)
            if (earlier.texture == pass.texture) pass.clears = false;
        passes_.push_back(pass);
    }
    passes_.push_back({framebuffer_, width_, height_, nullptr, nullptr, clearColor, true});
}

// Gives the scale and offset from canvas units to pixels of the pass, recomputed only when the
// canvas or the pass differs from the last call. The key is the pass's address, so passes_ must
// not change between the calls of one frame.
Canvas::PixelMap GlesRenderer::MapFor(const Canvas::DrawItem& item, const Pass& pass) {
    if (item.target != mappedCanvas_ || &pass != mappedPass_) {
        mappedCanvas_ = item.target;
        mappedPass_ = &pass;
        Vector2 size{static_cast<float>(pass.width), static_cast<float>(pass.height)};
        map_ = item.target ? item.target->FillMap(size) : Canvas::PixelMap{};
        if (pass.texture) {
            // Mirrors y so that a texture's first row is its top. In a texture 100 high, oy 10 and
            // sy 2 put y = 5 at 20; after the change, oy 90 and sy -2 put it at 80.
            map_.oy = size.y - map_.oy;
            map_.sy = -map_.sy;
        }
    }
    return map_;
}

// GL leaves the result undefined when a draw samples the texture it writes to, so such graphics
// must be found before they become batches.
bool GlesRenderer::ShowsItsOwnTarget(const Graphic& graphic, const RenderTexture& target) {
    bool shows = false;
    ForEachShownTexture(graphic,
                        [&](Texture2D* texture) { shows = shows || texture == &target; });
    // The exchange returns the old flag, so a graphic is warned about the first time and not in
    // every frame.
    if (shows && !std::exchange(feedbackWarned_[graphic.GetInstanceID()], true))
        Log::Warning(graphic.GetNode()->GetPath() + ": the " + graphic.GetType().name +
                     " shows the texture it is drawn into, so it is left out of that texture");
    return shows;
}

// Turns one draw item into vertices and indices and either extends the last batch or adds a new
// one. Draw items that cannot show anything return early; mask items go on, so that each push
// keeps its pop.
void GlesRenderer::AddItem(const Canvas::DrawItem& item, size_t passIndex) {
    const Pass& pass = passes_[passIndex];
    Graphic* graphic = item.graphic;
    // A mask's shape still cuts the stencil, as its bare rectangle, so that its push and pop
    // balance; it shows nothing.
    bool feedback = pass.texture && ShowsItsOwnTarget(*graphic, *pass.texture);
    if (feedback && item.op == Canvas::MaskOp::Draw) return;
    Canvas::PixelMap map = MapFor(item, pass);
    ClipBox clip;
    // A negative width means the item is not clipped.
    if (item.clip.width >= 0) {
        float x0 = map.ox + map.sx * item.clip.x,
              x1 = map.ox + map.sx * (item.clip.x + item.clip.width);
        float y0 = map.oy + map.sy * item.clip.y,
              y1 = map.oy + map.sy * (item.clip.y + item.clip.height);
        // Takes the smaller edge and the absolute size because a flipped map swaps the edges. With
        // oy 100 and sy -1, a clip at y 20 of height 30 runs from 80 to 50, which gives a box at
        // 50 of height 30.
        clip = {static_cast<int>(std::lround(std::min(x0, x1))),
                static_cast<int>(std::lround(std::min(y0, y1))),
                static_cast<int>(std::lround(std::abs(x1 - x0))),
                static_cast<int>(std::lround(std::abs(y1 - y0)))};
        // Nothing of it shows, but a mask must still balance its push and pop.
        if ((clip.w <= 0 || clip.h <= 0) && item.op == Canvas::MaskOp::Draw) return;
    }
    graphic->BuildMesh(mesh_);
    if (mesh_.indices.empty() && item.op == Canvas::MaskOp::Draw) return;

    Node* node = graphic->GetNode();
    // The graphic's whole world transform, as an affine map: rotated and scaled nodes draw
    // right without the renderer knowing how the tree composes them.
    Vector3 origin = RectTransform::TransformPoint(node, {0, 0, 0});
    // The axes are differences from the origin, so a point maps to origin + ax * x + ay * y. For a
    // node at (10, 20) scaled by 2, ax is (2, 0) and ay is (0, 2), and the point (3, 4) lands on
    // (16, 28).
    Vector3 ax = RectTransform::TransformPoint(node, {1, 0, 0}) - origin;
    Vector3 ay = RectTransform::TransformPoint(node, {0, 1, 0}) - origin;
    Canvas* canvas = Canvas::Of(node);
    int channels = canvas ? canvas->additionalShaderChannels : 0;

    // Only a mask gets here with feedback set. It goes without material and texture, so that
    // nothing samples the texture being drawn into.
    const Material* material = feedback ? nullptr : graphic->GetMaterial();
    Program& program = ProgramFor(material);
    // A render texture met for the first time is made (and cleared) here, before any pass
    // draws, so that making it never disturbs a pass in the middle of its draws.
    if (material)
        for (const auto& [name, extra] : material->Textures())
            if (extra) TextureId(extra.get());
    unsigned texture = whiteTexture_;
    // The texel size of the white texture, which is one pixel in each direction.
    Vector2 texel{1, 1};
    if (Texture2D* t = feedback ? nullptr : graphic->GetMainTexture()) {
        texture = TextureId(t);
        texel = {1.0f / static_cast<float>(t->width()), 1.0f / static_cast<float>(t->height())};
    }
    // False makes a mask cut the stencil without showing its own picture.
    bool showShape = true;
    if (item.op == Canvas::MaskOp::PushMask)
        if (auto* mask = node->GetComponent<Mask>()) showShape = !feedback && mask->showMaskGraphic;
    // Pixels per local unit along x: a node scale of 2 under a map scale of 1.5 gives 3. A
    // mirrored node or map must not make it negative.
    float uiScale = std::abs(RectTransform::LossyScale(node).x * map.sx);

    uint32_t base = static_cast<uint32_t>(vertices_.size());
    for (const UIVertex& v : mesh_.vertices) {
        GpuVertex& g = vertices_.emplace_back();
        g.position[0] = map.ox + map.sx * (origin.x + ax.x * v.position.x + ay.x * v.position.y);
        g.position[1] = map.oy + map.sy * (origin.y + ax.y * v.position.x + ay.y * v.position.y);
        g.uv[0] = v.uv.x;
        g.uv[1] = v.uv.y;
        g.color[0] = Channel(v.color.r);
        g.color[1] = Channel(v.color.g);
        g.color[2] = Channel(v.color.b);
        g.color[3] = Channel(v.color.a);
        CopyChannels(v, channels, g);
    }
    size_t first = indices_.size();
    // A mesh numbers its vertices from zero, so its indices are shifted to where they start in the
    // shared array: after 8 earlier vertices, index 2 becomes 10.
    for (int i : mesh_.indices) indices_.push_back(base + static_cast<uint32_t>(i));
    size_t count = indices_.size() - first;

    // Joins the last batch when nothing that DrawBatch sets would differ, so neighbours share one
    // draw call: indices 0 to 5 followed by 6 to 11 become one batch of 12. Only the last batch is
    // considered, since joining an earlier one would change what lies on top. Masks stay separate
    // because their stencil changes must happen in sequence.
    if (!batches_.empty() && item.op == Canvas::MaskOp::Draw) {
        Batch& last = batches_.back();
        if (last.op == Canvas::MaskOp::Draw && last.program == &program &&
            last.texture == texture && last.material == material && last.clip == clip &&
            last.maskDepth == item.maskDepth && last.uiScale == uiScale &&
            last.pass == passIndex && last.firstIndex + last.indexCount == first) {
            last.indexCount += count;
            return;
        }
    }
    batches_.push_back({&program, texture, texel, material, clip, item.maskDepth, item.op,
                        showShape, uiScale, passIndex, first, count});
}

// Sets the scissor, stencil and colour state for itself, because the batch before it may have left
// other values. Expects Render to have bound the pass's framebuffer and the vertex array.
void GlesRenderer::DrawBatch(const Batch& b) {
    if (b.clip.w >= 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(b.clip.x, b.clip.y, std::max(0, b.clip.w), std::max(0, b.clip.h));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    bool drawsColour = true;
    // No alpha lies below -1, so as a threshold this excludes nothing; both mask cases replace it
    // with the same small positive value.
    float alphaClip = -1;
    // The stencil holds the number of masks around a pixel. A mask at depth 0 raises its pixels
    // from 0 to 1, its content at depth 1 draws where the value is 1, and its pop lowers them to 0
    // again. A nested mask at depth 1 does the same between 1 and 2.
    switch (b.op) {
        case Canvas::MaskOp::Draw:
            if (b.maskDepth > 0) {
                glEnable(GL_STENCIL_TEST);
                glStencilFunc(GL_EQUAL, b.maskDepth, 0xFF);
                glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            } else {
                glDisable(GL_STENCIL_TEST);
            }
            break;
        case Canvas::MaskOp::PushMask:
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GL_EQUAL, b.maskDepth, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
            drawsColour = b.showShape;
            alphaClip = 0.001f;
            break;
        case Canvas::MaskOp::PopMask:
            glEnable(GL_STENCIL_TEST);
            // Tests for one more than the item's depth, the value that the matching push left
            // behind. The pop has to cover the same pixels as the push, or some stay marked for
            // later items.
            glStencilFunc(GL_EQUAL, b.maskDepth + 1, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
            drawsColour = false;
            alphaClip = 0.001f;
            break;
    }
    // An empty mask shape marks no pixels, so content one level deeper finds no match and stays
    // hidden.
    if (b.indexCount == 0) return;
    GLboolean c = drawsColour ? GL_TRUE : GL_FALSE;
    // Stays in force after the draw; the next batch that draws sets its own, and Render restores
    // full writing at the end.
    glColorMask(c, c, c, c);

    Program& p = *b.program;
    glUseProgram(p.id);
    const Pass& pass = passes_[b.pass];
    glUniform2f(p.Uniform("u_viewport"), static_cast<float>(pass.width),
                static_cast<float>(pass.height));
    glUniform2f(p.Uniform("u_texelSize"), b.texelSize.x, b.texelSize.y);
    glUniform1f(p.Uniform("u_uiScale"), b.uiScale);
    glUniform1f(p.Uniform("u_alphaClip"), alphaClip);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glUniform1i(p.Uniform("_MainTex"), 0);
    if (b.material) {
        for (const auto& [name, value] : b.material->Floats())
            if (int loc = p.Uniform(name); loc >= 0) glUniform1f(loc, value);
        for (const auto& [name, value] : b.material->Colors())
            if (int loc = p.Uniform(name); loc >= 0) glUniform4f(loc, value.r, value.g, value.b, value.a);
        // Unit 0 is taken by the graphic's main texture, which is also why a material's own
        // _MainTex is skipped below.
        int unit = 1;
        for (const auto& [name, texture] : b.material->Textures()) {
            int loc = p.Uniform(name);
            if (loc < 0 || !texture || name == "_MainTex") continue;
            // The unit has to be active before TextureId runs, since an upload binds the texture
            // to the active unit.
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, TextureId(texture.get()));
            glUniform1i(loc, unit++);
        }
    }
    // The last argument is a byte offset into the bound index buffer: a batch starting at index 6
    // passes 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(b.firstIndex * sizeof(uint32_t)));
    ++drawCalls_;
}

// Draws one frame. The whole CPU side, from planning to batches, is finished before the first pass
// is drawn, so that creating a target or uploading a texture does not fall between two draws.
void GlesRenderer::Render(Engine& engine) {
    context_->MakeCurrent();
    // Needs the context made current above, because the GL textures are deleted on the spot.
    std::erase_if(textures_, [](auto& entry) {
        if (!entry.second.owner.expired()) return false;
        glDeleteTextures(1, &entry.second.id);
        return true;
    });
    for (auto it = targets_.begin(); it != targets_.end();) {
        auto owner = std::static_pointer_cast<RenderTexture>(it->second.owner.lock());
        // A living texture with another generation also loses its target here; TargetFor makes a
        // new one if the texture is used again.
        if (owner && owner->generation() == it->second.generation) {
            ++it;
            continue;
        }
        DropTarget(it->second);
        it = targets_.erase(it);
    }
    drawCalls_ = uploads_ = 0;
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    std::vector<Canvas::DrawItem> items = Canvas::CollectDrawOrder(engine);
    for (const Canvas::DrawItem& item : items)
        if (item.camera) item.camera->Rendered();
    PlanPasses(items);
    // passes_ has just been rebuilt and may reuse the same addresses, so a map kept from the last
    // frame could wrongly match.
    mappedCanvas_ = nullptr;
    mappedPass_ = nullptr;
    // Passes on the outside, items on the inside: this groups the batches by pass while keeping
    // the collected order within each one.
    for (size_t pass = 0; pass < passes_.size(); ++pass)
        for (const Canvas::DrawItem& item : items)
            if (PassSource(item) == passes_[pass].source) AddItem(item, pass);

    // Overlap is decided by draw order alone.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glStencilMask(0xFF);
    glClearStencil(0);
    if (!batches_.empty()) {
        glBindVertexArray(vertexArray_);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        // A fresh store each frame: the driver need not wait for the last frame's draws.
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(vertices_.size() * sizeof(GpuVertex)),
                     vertices_.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)), indices_.data(),
                     GL_STREAM_DRAW);
    }
    // Moves forward through all the passes without being reset; a batch out of pass order would
    // stop it there, and the batches behind would not be drawn.
    auto batch = batches_.begin();
    for (size_t pass = 0; pass < passes_.size(); ++pass) {
        const Pass& p = passes_[pass];
        glBindFramebuffer(GL_FRAMEBUFFER, p.framebuffer);
        glViewport(0, 0, p.width, p.height);
        // The last batch of the previous pass may have left a scissor box or a closed colour mask,
        // and either would limit the clear.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_BLEND);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        float a = std::clamp(p.clearColor.a, 0.0f, 1.0f);
        // Premultiplied like everything that is drawn: (1, 0.5, 0) at alpha 0.5 clears to (0.5,
        // 0.25, 0, 0.5).
        glClearColor(p.clearColor.r * a, p.clearColor.g * a, p.clearColor.b * a, a);
        // Stencil is cleared only for a pass that masks: the rasteriser clears the stencil of
        // a combined depth-stencil buffer by rewriting every pixel around the depth it keeps,
        // about a tenth of a mask-free frame's work. With depth cleared too (never tested), the
        // clear is a plain fill.
        bool masks = std::any_of(batch, batches_.end(), [pass](const Batch& b) {
            return b.pass == pass && (b.op != Canvas::MaskOp::Draw || b.maskDepth > 0);
        });
        GLbitfield clear = (p.clears ? GL_COLOR_BUFFER_BIT : 0) |
                           (masks ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0);
        // Nothing is left to clear when an earlier pass has already cleared the texture and this
        // one has no masks.
        if (clear) glClear(clear);
        glEnable(GL_BLEND);
        // The source colour already contains its alpha, so it is added whole: half-transparent red
        // arrives as 0.5 and over white gives 0.5 + 0.5 = 1 in the red channel.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        for (; batch != batches_.end() && batch->pass == pass; ++batch) DrawBatch(*batch);
    }
    // A hidden mask or a pop may have been the last batch and left colour writing off.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

// Names the driver's renderer and GL version, with a question mark where GL returns no string.
std::string GlesRenderer::Description() const {
    context_->MakeCurrent();
    auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_RENDERER) + "; " + text(GL_VERSION);
}

// Blocks until GL has completed the commands given so far, not merely accepted them.
void GlesRenderer::Finish() {
    context_->MakeCurrent();
    glFinish();
}

// Reads a render texture back from the GPU, stores the result in the texture's own pixels and
// returns a copy.
std::vector<uint8_t> GlesRenderer::ReadPixels(RenderTexture& texture) {
    context_->MakeCurrent();
    // Looks the target up instead of calling TargetFor, so that reading does not create one.
    // Without a target that matches in generation and size, the base class answers.
    auto it = targets_.find(texture.GetInstanceID());
    if (it == targets_.end() || it->second.generation != texture.generation() ||
        it->second.width != texture.width() || it->second.height != texture.height())
        return ScreenRenderer::ReadPixels(texture);
    std::span<uint8_t> copy = texture.MutablePixels();
    glBindFramebuffer(GL_FRAMEBUFFER, it->second.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Drawn upside down, so the rows are already top first.
    glReadPixels(0, 0, texture.width(), texture.height(), GL_RGBA, GL_UNSIGNED_BYTE, copy.data());
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return {copy.begin(), copy.end()};
}

// Returns the screen framebuffer as RGBA bytes, top row first. With a height of 3, output row 0
// comes from GL row 2.
std::vector<uint8_t> GlesRenderer::Pixels() const {
    context_->MakeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Widened before multiplying, so the byte counts are computed in size_t rather than int.
    size_t row = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> flipped(row * height_), out(row * height_);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // GL counts rows from the bottom; images from the top.
    for (int y = 0; y < height_; ++y)
        std::copy_n(flipped.data() + (height_ - 1 - y) * row, row, out.data() + y * row);
    return out;
}

}  // namespace engine
