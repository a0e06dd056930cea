#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/core/Value.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A number given as a constant, a range (each particle picks its own value in it), or a curve
// of (time, value) keys over a normalised time. Templates write it as 3, [1, 2] or
// [[0, 1], [1, 0]].
struct MinMaxCurve {
    enum class Mode : uint8_t { Constant, Range, Curve };
    Mode mode = Mode::Constant;
    float min = 0, max = 0;
    std::vector<std::pair<float, float>> keys;

    MinMaxCurve() = default;
    MinMaxCurve(float constant) : min(constant), max(constant) {}
    // `t` in [0, 1] for curves, `random` in [0, 1] for ranges.
    float Evaluate(float t, float random) const;
};

// A colour given as a constant, a range between two colours, or a gradient of (time, colour)
// keys. Templates write [r, g, b, a], [[r, g, b, a], [r, g, b, a]] or [[t, r, g, b, a], ...].
struct MinMaxGradient {
    enum class Mode : uint8_t { Constant, Range, Gradient };
    Mode mode = Mode::Constant;
    Color min, max;
    std::vector<std::pair<float, Color>> keys;

    MinMaxGradient() = default;
    MinMaxGradient(Color constant) : min(constant), max(constant) {}
    Color Evaluate(float t, float random) const;
};

template <>
struct ValueTraits<MinMaxCurve> {
    static constexpr const char* kName = "MinMaxCurve";
    static Value To(const MinMaxCurve& v);
    static MinMaxCurve From(const Value& v);
    static bool Accepts(const Value& v) { return v.IsNumber() || v.IsList(); }
};
template <>
struct ValueTraits<MinMaxGradient> {
    static constexpr const char* kName = "MinMaxGradient";
    static Value To(const MinMaxGradient& v);
    static MinMaxGradient From(const Value& v);
    static bool Accepts(const Value& v) { return v.IsList() || ValueTraits<Color>::Accepts(v); }
};

// Emits, moves and draws particles as quads of the UI, so that they sort with canvases and are
// clipped by masks like any graphic. Positions are in the graphic's units; in world
// simulation space particles stay where they were born when the node moves. With a fixed seed
// (useAutoRandomSeed false) every run from Play gives the same particles.
class ParticleSystem : public Graphic {
    GH_TYPE_BODY(ParticleSystem)

public:
    enum class Shape { Point, Circle, Cone, Box, Edge };
    enum class Space { Local, World };
    struct Burst {
        float time = 0;
        int count = 0;
        int cycles = 1;
        float interval = 0.01f;
    };

    // --- main -----------------------------------------------------------------------------
    float duration = 5;
    bool looping = true;
    // A looping system starts as if it had already run one whole duration.
    bool prewarm = false;
    float startDelay = 0;
    MinMaxCurve startLifetime{5};
    MinMaxCurve startSpeed{100};
    MinMaxCurve startSize{10};
    MinMaxCurve startRotation{0};  // degrees
    MinMaxGradient startColor;
    Vector2 gravity;  // units per second squared
    int simulationSpace = static_cast<int>(Space::Local);
    int maxParticles = 1000;
    bool playOnAwake = true;
    bool useAutoRandomSeed = true;
    int randomSeed = 0;
    bool useUnscaledTime = false;
    // --- emission -------------------------------------------------------------------------
    MinMaxCurve rateOverTime{10};  // per second, over the normalised duration
    std::vector<Burst> bursts;
    // --- shape: directions point up (+y) unless the shape spreads them --------------------
    int shape = static_cast<int>(Shape::Cone);
    float shapeRadius = 0;
    float shapeAngle = 25;  // the cone's half angle, degrees
    Vector2 shapeBox{0, 0};
    float shapeLength = 0;  // an edge along x
    // --- over lifetime (normalised age) ---------------------------------------------------
    MinMaxCurve velocityOverLifetimeX{0};
    MinMaxCurve velocityOverLifetimeY{0};
    MinMaxGradient colorOverLifetime;
    MinMaxCurve sizeOverLifetime{1};
    // --- texture sheet animation: cells left to right, top to bottom ----------------------
    int textureSheetTilesX = 1;
    int textureSheetTilesY = 1;
    float textureSheetCycles = 1;

    void Play();
    // Stops emitting; the particles alive play out unless `clear`.
    void Stop() { Stop(false); }
    void Stop(bool clear);
    void Pause();
    void Clear() { particles_.clear(); }
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return paused_; }
    bool IsEmitting() const { return playing_ && !finished_; }
    int GetParticleCount() const { return static_cast<int>(particles_.size()); }
    float GetTime() const { return time_; }
    // Advances by `delta` seconds as a frame would.
    void Simulate(float delta);

    Texture2D* GetTexture() const { return texture_.get(); }
    void SetTexture(std::shared_ptr<Texture2D> texture) { texture_ = std::move(texture); }
    // A texture object, nil, an asset path of a loaded bundle or a built-in image's name.
    void SetTextureValue(const Value& value);
    Texture2D* GetMainTexture() const override { return texture_.get(); }

    std::vector<std::vector<float>> GetBursts() const;
    void SetBursts(const std::vector<std::vector<float>>& bursts);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    struct Particle {
        Vector2 position, velocity;
        float age, lifetime, size, rotation, random;
        Color color;
    };
    float Random();
    void Restart();
    void Emit(int count);
    void EmitBetween(float from, float to);
    void Step(float delta);
    Vector2 Origin() const;

    std::vector<Particle> particles_;
    std::shared_ptr<Texture2D> texture_;
    bool playing_ = false;
    bool paused_ = false;
    bool finished_ = false;  // a one-shot's duration is over
    float delayLeft_ = 0;
    float time_ = 0;
    float emitCarry_ = 0;
    uint32_t rng_ = 1;
};

}  // namespace engine
