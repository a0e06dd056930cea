#include "host/ui/UIPixelPerfectCamera.h"

#include <sstream>

#include "engine/core/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/io/Device.h"

namespace host {

GH_TYPE(UIPixelPerfectCamera, "UIPixelPerfectCamera") {
    t.Base<engine::Behaviour>().Component().HiddenFromScripts();
    t.Field("ppuScale", &UIPixelPerfectCamera::ppuScale);
    t.Field("pixelsPerUnit", &UIPixelPerfectCamera::pixelsPerUnit);
}

void UIPixelPerfectCamera::Start() {
    float height = static_cast<float>(engine::Device::ScreenHeight());
    float unit = 1.0f / ((2.0f / height) * static_cast<float>(pixelsPerUnit));
    double size = static_cast<double>(unit) / ppuScale;
    std::ostringstream message;
    message << "######:" << size;
    engine::Log::Info(message.str());
    if (engine::Camera* camera = engine::Camera::Main())
        camera->orthographicSize = static_cast<float>(size);
}

}  // namespace host
