// Skeleton files come from artists' tools and the content server: any text must give a
// skeleton or an error naming the file and path, and a skeleton that loads must pose and
// draw every one of its animations without fault.
#include <cstdint>
#include <exception>
#include <string>

#include "engine/skeletal/AnimationState.h"
#include "engine/skeletal/SkeletonJson.h"

namespace {

const engine::skeletal::Atlas& FuzzAtlas() {
    static const auto atlas = engine::skeletal::Atlas::Parse(
        R"({"texture": "t.png", "size": [64, 32], "regions": [
            {"name": "body", "rect": [0, 0, 32, 32]}, {"name": "arm", "rect": [32, 0, 32, 32]}]})",
        "fuzz.atlas.json");
    return atlas;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine::skeletal;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<SkeletonData> skeleton;
    try {
        skeleton = SkeletonJson::Read(text, "fuzz.skel.json", FuzzAtlas());
    } catch (const std::runtime_error&) {
        return 0;
    }
    Skeleton pose(skeleton);
    AnimationState state(skeleton);
    std::vector<float> world;
    for (const auto& animation : skeleton->animations) {
        state.SetAnimation(0, animation.get(), true);
        state.AddAnimation(1, animation.get(), false, 0);
        for (int frame = 0; frame < 4; ++frame) {
            state.Update(0.3f);
            state.Apply(pose);
            pose.UpdateWorldTransform();
            for (const Slot* slot : pose.drawOrder) {
                const Attachment* a = slot->attachment;
                if (!a) continue;
                world.resize(a->uvs.size());
                if (a->kind == Attachment::Kind::Region)
                    static_cast<const RegionAttachment*>(a)->ComputeWorldVertices(*slot->bone, world.data());
                else
                    static_cast<const MeshAttachment*>(a)->ComputeWorldVertices(*slot, slot->deform, world.data());
            }
        }
    }
    return 0;
}
