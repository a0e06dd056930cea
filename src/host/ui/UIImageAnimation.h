#pragma once

#include <memory>

#include "engine/assets/Texture2D.h"
#include "engine/core/Component.h"
#include "engine/core/ScriptFunction.h"
#include "engine/ui/RawImage.h"

namespace host {

// A texture sheet of hCount columns and vCount rows played through the raw image's UV
// rectangle, along row `dir` (rows counted from the bottom). `times` passes (0 plays one,
// negative for ever); the last one stops on its last column and calls onComplete.
class UIImageAnimation : public engine::Behaviour {
    GH_TYPE_BODY(UIImageAnimation)

public:
    int times = -1;
    bool isPlay = true;
    engine::ScriptFunctionRef onComplete;

    engine::Texture2D* GetTexture() const { return texture_.get(); }
    void SetTexture(const engine::Value& texture);
    int GetHCount() const { return hCount_; }
    void SetHCount(int n);
    int GetVCount() const { return vCount_; }
    void SetVCount(int n);
    int GetFps() const { return fps_; }
    void SetFps(int fps);
    int GetDir() const { return dir_; }
    void SetDir(int dir);

    void RebuildData();
    void RebuildRect();
    void RebuildTexture();
    void RebuildAll();
    void Play();
    void Stop() { isPlay = false; }

protected:
    void Start() override { RebuildAll(); }
    void Update() override;

private:
    bool TakeImage();
    void Show(int column);

    std::shared_ptr<engine::Texture2D> texture_;
    int hCount_ = 1, vCount_ = 1, fps_ = 8, dir_ = 0;
    float accumulator_ = 0;
    float hStep_ = 1, vStep_ = 1, frameStep_ = 0.125f;
    int index_ = 0;
    engine::Rect uv_{0, 0, 1, 1};
    engine::Ref<engine::RawImage> image_;
};

}  // namespace host
