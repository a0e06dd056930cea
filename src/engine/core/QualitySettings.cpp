#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Value.h"

namespace engine {
namespace {

// The quality levels scripts choose between. A 2D UI drawn once a frame has one setting that
// a level can change, whether frames wait for the display; the first level is the start-up
// state, drawing at the engine's own frame rate.
struct Level {
    const char* name;
    int vSyncCount;
};
constexpr Level kLevels[] = {{"Low", 0}, {"High", 1}};
constexpr int kLevelCount = static_cast<int>(sizeof kLevels / sizeof kLevels[0]);
// The most a display refresh can be divided by.
constexpr int kMaxVSyncCount = 4;

Engine& Running() {
    Engine* engine = Engine::Current();
    if (!engine) throw std::logic_error("no engine is running");
    return *engine;
}

class QualitySettings {
    GH_STATIC_TYPE_BODY(QualitySettings)
};

void SetVSyncCount(int count) {
    if (count < 0 || count > kMaxVSyncCount)
        throw std::out_of_range("vSyncCount is 0 (do not wait for the display) to " +
                                std::to_string(kMaxVSyncCount) + ", not " + std::to_string(count));
    Running().vSyncCount = count;
}

void SetQualityLevel(int level) {
    if (level < 0 || level >= kLevelCount)
        throw std::out_of_range("there is no quality level " + std::to_string(level) +
                                "; the levels are 0 to " + std::to_string(kLevelCount - 1));
    Engine& engine = Running();
    engine.qualityLevel = level;
    engine.vSyncCount = kLevels[level].vSyncCount;
}

}  // namespace

GH_TYPE(QualitySettings, "QualitySettings") {
    t.Namespace("engine").Static();
    t.StaticComputed<ValueList>("names", [] {
        ValueList names;
        for (const Level& level : kLevels) names.emplace_back(level.name);
        return names;
    });
    t.StaticComputed<int>("vSyncCount", [] { return Running().vSyncCount; }, &SetVSyncCount);
    t.StaticFunction<int()>("GetQualityLevel", [] { return Running().qualityLevel; });
    t.StaticFunction<void(int)>("SetQualityLevel", &SetQualityLevel);
    t.Params({"index"});
    // Every change here is cheap, so the choice of applying the expensive ones makes none.
    t.StaticFunction<void(int, bool)>("SetQualityLevel",
                                      [](int level, bool) { SetQualityLevel(level); });
    t.Params({"index", "applyExpensiveChanges"});
}

}  // namespace engine
