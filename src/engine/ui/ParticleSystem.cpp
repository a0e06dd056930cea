#include "engine/ui/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

constexpr float kDegRad = std::numbers::pi_v<float> / 180;
constexpr float kPrewarmStep = 1.0f / 30;

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
Color Lerp(const Color& a, const Color& b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
Color Mul(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Keys sorted by time; before the first and after the last the end values hold.
template <class T>
T Sample(const std::vector<std::pair<float, T>>& keys, float t) {
    if (keys.empty()) return T{};
    if (t <= keys.front().first) return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].first) {
            float span = keys[i].first - keys[i - 1].first;
            float f = span > 0 ? (t - keys[i - 1].first) / span : 1;
            return Lerp(keys[i - 1].second, keys[i].second, f);
        }
    return keys.back().second;
}

const ValueList& ListOf(const Value& v, const char* what) {
    if (!v.IsList()) throw std::invalid_argument(std::string("expected ") + what);
    return v.AsList();
}

Color ColorOfList(const ValueList& l, size_t from) {
    Color c;
    float* ch[4] = {&c.r, &c.g, &c.b, &c.a};
    size_t n = l.size() - from;
    if (n != 3 && n != 4) throw std::invalid_argument("expected a colour of 3 or 4 numbers");
    for (size_t i = 0; i < n; ++i) *ch[i] = static_cast<float>(l[from + i].AsNumber());
    return c;
}

// A script's colour value, or a list of 3 or 4 numbers from a template.
Color ColorValue(const Value& v) {
    if (!v.IsList()) return ValueTraits<Color>::From(v);
    return ColorOfList(v.AsList(), 0);
}

}  // namespace

// --- values ----------------------------------------------------------------------------------

float MinMaxCurve::Evaluate(float t, float random) const {
    switch (mode) {
        case Mode::Constant:
            return min;
        case Mode::Range:
            return Lerp(min, max, random);
        case Mode::Curve:
            return Sample(keys, t);
    }
    return min;
}

Color MinMaxGradient::Evaluate(float t, float random) const {
    switch (mode) {
        case Mode::Constant:
            return min;
        case Mode::Range:
            return Lerp(min, max, random);
        case Mode::Gradient:
            return Sample(keys, t);
    }
    return min;
}

Value ValueTraits<MinMaxCurve>::To(const MinMaxCurve& v) {
    switch (v.mode) {
        case MinMaxCurve::Mode::Constant:
            return Value(v.min);
        case MinMaxCurve::Mode::Range:
            return Value(ValueList{v.min, v.max});
        case MinMaxCurve::Mode::Curve:
            break;
    }
    ValueList keys;
    for (const auto& [t, value] : v.keys) keys.push_back(ValueList{t, value});
    return Value(std::move(keys));
}

MinMaxCurve ValueTraits<MinMaxCurve>::From(const Value& v) {
    if (v.IsNumber()) return MinMaxCurve(static_cast<float>(v.AsNumber()));
    const ValueList& l = ListOf(v, "a number, [min, max] or [[time, value], ...]");
    MinMaxCurve c;
    if (!l.empty() && l[0].IsList()) {
        c.mode = MinMaxCurve::Mode::Curve;
        for (const Value& key : l) {
            const ValueList& k = ListOf(key, "[time, value]");
            if (k.size() != 2) throw std::invalid_argument("expected [time, value]");
            c.keys.emplace_back(static_cast<float>(k[0].AsNumber()), static_cast<float>(k[1].AsNumber()));
        }
        std::stable_sort(c.keys.begin(), c.keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        return c;
    }
    if (l.size() == 1) return MinMaxCurve(static_cast<float>(l[0].AsNumber()));
    if (l.size() != 2) throw std::invalid_argument("expected a number, [min, max] or a curve");
    c.mode = MinMaxCurve::Mode::Range;
    c.min = static_cast<float>(l[0].AsNumber());
    c.max = static_cast<float>(l[1].AsNumber());
    return c;
}

Value ValueTraits<MinMaxGradient>::To(const MinMaxGradient& v) {
    switch (v.mode) {
        case MinMaxGradient::Mode::Constant:
            return ValueTraits<Color>::To(v.min);
        case MinMaxGradient::Mode::Range:
            return Value(ValueList{ValueTraits<Color>::To(v.min), ValueTraits<Color>::To(v.max)});
        case MinMaxGradient::Mode::Gradient:
            break;
    }
    ValueList keys;
    for (const auto& [t, c] : v.keys) keys.push_back(ValueList{t, c.r, c.g, c.b, c.a});
    return Value(std::move(keys));
}

MinMaxGradient ValueTraits<MinMaxGradient>::From(const Value& v) {
    if (!v.IsList()) return MinMaxGradient(ColorValue(v));
    const ValueList& l = v.AsList();
    if (l.empty() || l[0].IsNumber()) return MinMaxGradient(ColorOfList(l, 0));
    MinMaxGradient g;
    bool gradient = l[0].IsList() && l[0].AsList().size() == 5;
    if (!gradient) {
        if (l.size() != 2) throw std::invalid_argument("expected two colours for a range");
        g.mode = MinMaxGradient::Mode::Range;
        g.min = ColorValue(l[0]);
        g.max = ColorValue(l[1]);
        return g;
    }
    g.mode = MinMaxGradient::Mode::Gradient;
    for (const Value& key : l) {
        const ValueList& k = ListOf(key, "[time, r, g, b, a]");
        if (k.size() != 5) throw std::invalid_argument("expected [time, r, g, b, a]");
        g.keys.emplace_back(static_cast<float>(k[0].AsNumber()), ColorOfList(k, 1));
    }
    std::stable_sort(g.keys.begin(), g.keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return g;
}

// --- the system ------------------------------------------------------------------------------

GH_TYPE(ParticleSystem, "ParticleSystem") {
    using P = ParticleSystem;
    t.Namespace("engine");
    t.Base<Graphic>().Component();
    t.Method("Play", &P::Play);
    t.Method("Stop", static_cast<void (P::*)()>(&P::Stop));
    t.Method("Stop", static_cast<void (P::*)(bool)>(&P::Stop));
    t.Method("Pause", &P::Pause);
    t.Method("Clear", &P::Clear);
    t.Method("Simulate", &P::Simulate);
    t.Property("isPlaying", &P::IsPlaying);
    t.Property("isPaused", &P::IsPaused);
    t.Property("isEmitting", &P::IsEmitting);
    t.Property("particleCount", &P::GetParticleCount);
    t.Property("time", &P::GetTime);
    t.Property("texture", &P::GetTexture, &P::SetTextureValue);
    t.Field("duration", &P::duration);
    t.Field("looping", &P::looping);
    t.Field("prewarm", &P::prewarm);
    t.Field("startDelay", &P::startDelay);
    t.Field("startLifetime", &P::startLifetime);
    t.Field("startSpeed", &P::startSpeed);
    t.Field("startSize", &P::startSize);
    t.Field("startRotation", &P::startRotation);
    t.Field("startColor", &P::startColor);
    t.Field("gravity", &P::gravity);
    t.Field("simulationSpace", &P::simulationSpace);
    t.Field("maxParticles", &P::maxParticles);
    t.Field("playOnAwake", &P::playOnAwake);
    t.Field("useAutoRandomSeed", &P::useAutoRandomSeed);
    t.Field("randomSeed", &P::randomSeed);
    t.Field("useUnscaledTime", &P::useUnscaledTime);
    t.Field("rateOverTime", &P::rateOverTime);
    t.Property("bursts", &P::GetBursts, &P::SetBursts);
    t.Field("shape", &P::shape);
    t.Field("shapeRadius", &P::shapeRadius);
    t.Field("shapeAngle", &P::shapeAngle);
    t.Field("shapeBox", &P::shapeBox);
    t.Field("shapeLength", &P::shapeLength);
    t.Field("velocityOverLifetimeX", &P::velocityOverLifetimeX);
    t.Field("velocityOverLifetimeY", &P::velocityOverLifetimeY);
    t.Field("colorOverLifetime", &P::colorOverLifetime);
    t.Field("sizeOverLifetime", &P::sizeOverLifetime);
    t.Field("textureSheetTilesX", &P::textureSheetTilesX);
    t.Field("textureSheetTilesY", &P::textureSheetTilesY);
    t.Field("textureSheetCycles", &P::textureSheetCycles);
}

std::vector<std::vector<float>> ParticleSystem::GetBursts() const {
    std::vector<std::vector<float>> out;
    for (const Burst& b : bursts)
        out.push_back({b.time, static_cast<float>(b.count), static_cast<float>(b.cycles), b.interval});
    return out;
}

// [time, count] with optional cycles and interval.
void ParticleSystem::SetBursts(const std::vector<std::vector<float>>& list) {
    std::vector<Burst> out;
    for (const auto& b : list) {
        if (b.size() < 2 || b.size() > 4)
            throw std::invalid_argument("expected bursts as [time, count, cycles, interval]");
        Burst burst{b[0], static_cast<int>(b[1]), b.size() > 2 ? static_cast<int>(b[2]) : 1,
                    b.size() > 3 ? b[3] : 0.01f};
        if (burst.count < 0 || burst.cycles < 1 || burst.interval <= 0)
            throw std::invalid_argument("a burst needs a count of 0 or more, 1 or more cycles "
                                        "and a positive interval");
        out.push_back(burst);
    }
    bursts = std::move(out);
}

void ParticleSystem::SetTextureValue(const Value& value) {
    if (value.IsString()) {
        texture_ = std::dynamic_pointer_cast<Texture2D>(
            AssetBundle::ResolveReference(value.AsString(), &Texture2D::StaticType()));
        if (!texture_) texture_ = Resources::LoadTexture(value.AsString());
        return;
    }
    Object* object = value.IsObject() ? value.AsObject() : nullptr;
    auto* texture = dynamic_cast<Texture2D*>(object);
    if (!value.IsNil() && !texture) throw std::invalid_argument("expected a Texture2D");
    texture_ = texture ? std::static_pointer_cast<Texture2D>(texture->shared_from_this()) : nullptr;
}

// xorshift32: the same sequence on every platform and standard library, which the standard
// distributions do not promise.
float ParticleSystem::Random() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Restart() {
    particles_.clear();
    uint32_t seed = useAutoRandomSeed ? static_cast<uint32_t>(engine::Random::Range(1, 0x7fffffff))
                                      : static_cast<uint32_t>(randomSeed);
    rng_ = seed ? seed : 0x9e3779b9u;  // xorshift never leaves zero
    time_ = 0;
    emitCarry_ = 0;
    delayLeft_ = std::max(0.0f, startDelay);
    finished_ = false;
    playing_ = true;
    paused_ = false;
    if (prewarm && looping && duration > 0) {
        float saved = delayLeft_;
        delayLeft_ = 0;
        for (float t = 0; t < duration; t += kPrewarmStep) Step(kPrewarmStep);
        delayLeft_ = saved;
    }
}

void ParticleSystem::Play() {
    if (paused_) {
        paused_ = false;
        playing_ = true;
        return;
    }
    if (!playing_) Restart();
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    paused_ = false;
    finished_ = true;
    if (clear) particles_.clear();
}

void ParticleSystem::Pause() {
    if (!playing_) return;
    paused_ = true;
    playing_ = false;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Restart();
}

void ParticleSystem::OnDisable() {
    Stop(true);
}

void ParticleSystem::Update() {
    Engine& engine = GetEngine();
    Simulate(useUnscaledTime ? engine.unscaledDeltaTime : engine.deltaTime);
}

void ParticleSystem::Simulate(float delta) {
    if (paused_ || delta <= 0) return;
    Step(delta);
}

Vector2 ParticleSystem::Origin() const {
    if (simulationSpace != static_cast<int>(Space::World) || !GetNode()) return {};
    Vector3 o = RectTransform::TransformPoint(GetNode(), {0, 0, 0});
    return {o.x, o.y};
}

void ParticleSystem::Emit(int count) {
    Vector2 origin = Origin();
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        Particle p{};
        Vector2 dir{0, 1};
        switch (static_cast<Shape>(shape)) {
            case Shape::Point: {
                float a = Random() * 2 * std::numbers::pi_v<float>;
                dir = {std::cos(a), std::sin(a)};
                break;
            }
            case Shape::Circle: {
                float a = Random() * 2 * std::numbers::pi_v<float>, r = shapeRadius * std::sqrt(Random());
                dir = {std::cos(a), std::sin(a)};
                p.position = dir * r;
                break;
            }
            case Shape::Cone: {
                float a = (Random() * 2 - 1) * shapeAngle * kDegRad;
                dir = {-std::sin(a), std::cos(a)};
                p.position = {(Random() * 2 - 1) * shapeRadius, 0};
                break;
            }
            case Shape::Box:
                p.position = {(Random() - 0.5f) * shapeBox.x, (Random() - 0.5f) * shapeBox.y};
                break;
            case Shape::Edge:
                p.position = {(Random() - 0.5f) * shapeLength, 0};
                break;
        }
        float norm = time_ / (duration > 0 ? duration : 1);
        p.position = p.position + origin;
        p.velocity = dir * startSpeed.Evaluate(norm, Random());
        p.lifetime = std::max(1e-4f, startLifetime.Evaluate(norm, Random()));
        p.size = startSize.Evaluate(norm, Random());
        p.rotation = startRotation.Evaluate(norm, Random());
        p.color = startColor.Evaluate(norm, Random());
        p.random = Random();
        particles_.push_back(p);
    }
}

// Emission over system time [from, to) of one pass through the duration.
void ParticleSystem::EmitBetween(float from, float to) {
    float norm = duration > 0 ? from / duration : 0;
    emitCarry_ += std::max(0.0f, rateOverTime.Evaluate(norm, 0.5f)) * (to - from);
    int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    Emit(n);
    for (const Burst& b : bursts)
        for (int c = 0; c < b.cycles; ++c) {
            float at = b.time + static_cast<float>(c) * b.interval;
            if (at >= from && at < to) Emit(b.count);
        }
}

void ParticleSystem::Step(float delta) {
    float emitFor = delta;
    if (playing_ && delayLeft_ > 0) {
        float wait = std::min(delayLeft_, delta);
        delayLeft_ -= wait;
        emitFor -= wait;
    }
    if (playing_ && !finished_ && emitFor > 0) {
        float end = time_ + emitFor;
        if (duration <= 0) {
            finished_ = !looping;
        } else if (end < duration) {
            EmitBetween(time_, end);
            time_ = end;
        } else if (looping) {
            // Passes through the duration one by one, so every pass gets its bursts.
            while (end >= duration) {
                EmitBetween(time_, duration);
                end -= duration;
                time_ = 0;
            }
            EmitBetween(0, end);
            time_ = end;
        } else {
            EmitBetween(time_, duration);
            time_ = duration;
            finished_ = true;
        }
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += delta;
        if (p.age >= p.lifetime) {
            // Removing by swapping keeps the step linear; the order stays a function of the
            // seed, so runs still repeat.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        float life = p.age / p.lifetime;
        p.velocity = p.velocity + gravity * delta;
        Vector2 extra{velocityOverLifetimeX.Evaluate(life, p.random),
                      velocityOverLifetimeY.Evaluate(life, p.random)};
        p.position = p.position + (p.velocity + extra) * delta;
        ++i;
    }
    if (playing_ && finished_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::OnPopulateMesh(VertexHelper& vh) {
    if (particles_.empty()) return;
    Vector2 origin = Origin();
    Vector3 scale = simulationSpace == static_cast<int>(Space::World) && GetNode()
                        ? RectTransform::LossyScale(GetNode())
                        : Vector3{1, 1, 1};
    int tilesX = std::max(1, textureSheetTilesX), tilesY = std::max(1, textureSheetTilesY);
    int tiles = tilesX * tilesY;
    float cellW = 1.0f / tilesX, cellH = 1.0f / tilesY;
    vh.vertices.reserve(vh.vertices.size() + particles_.size() * 4);
    vh.indices.reserve(vh.indices.size() + particles_.size() * 6);
    for (const Particle& p : particles_) {
        float life = p.age / p.lifetime;
        Color tint = Mul(Mul(p.color, colorOverLifetime.Evaluate(life, p.random)), color);
        float half = p.size * sizeOverLifetime.Evaluate(life, p.random) / 2;
        Vector2 c = p.position - origin;
        if (scale.x != 0 && scale.y != 0) c = {c.x / scale.x, c.y / scale.y};
        float r = p.rotation * kDegRad, cs = std::cos(r) * half, sn = std::sin(r) * half;
        int frame = tiles > 1 ? static_cast<int>(life * textureSheetCycles * tiles) % tiles : 0;
        float u = static_cast<float>(frame % tilesX) * cellW;
        float v = 1 - static_cast<float>(frame / tilesX + 1) * cellH;
        int base = static_cast<int>(vh.vertices.size());
        // Lower-left, upper-left, upper-right, lower-right, turned by the particle's rotation.
        vh.vertices.push_back({{c.x - cs + sn, c.y - sn - cs}, {u, v}, tint});
        vh.vertices.push_back({{c.x - cs - sn, c.y - sn + cs}, {u, v + cellH}, tint});
        vh.vertices.push_back({{c.x + cs - sn, c.y + sn + cs}, {u + cellW, v + cellH}, tint});
        vh.vertices.push_back({{c.x + cs + sn, c.y + sn - cs}, {u + cellW, v}, tint});
        for (int i : {0, 1, 2, 2, 3, 0}) vh.indices.push_back(base + i);
    }
}

}  // namespace engine
