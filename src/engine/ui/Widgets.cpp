#include "engine/ui/Widgets.h"

#include "engine/core/Node.h"

#include <algorithm>

namespace engine {

GH_TYPE(Graphic, "Graphic") {
    t.Namespace("engine");
    t.Base<Behaviour>();
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
}

GH_TYPE(Text, "Text") {
    t.Namespace("engine");
    t.Base<Graphic>().Component();
    t.Property("text", &Text::GetText, &Text::SetText);
    t.Field("fontSize", &Text::fontSize);
    t.Field("font", &Text::font);
    t.Field("alignment", &Text::alignment);
}

GH_TYPE(Image, "Image") {
    t.Namespace("engine");
    t.Base<Graphic>().Component();
    t.Field("sprite", &Image::sprite);
}

GH_TYPE(RawImage, "RawImage") {
    t.Namespace("engine");
    t.Base<Graphic>().Component();
    t.Field("texture", &RawImage::texture);
    t.Field("uvRect", &RawImage::uvRect);
}

GH_TYPE(Slider, "Slider") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("minValue", &Slider::minValue);
    t.Field("maxValue", &Slider::maxValue);
    t.Property("value", &Slider::GetValue, &Slider::SetValue);
}

void Slider::SetValue(float value) {
    value_ = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

}  // namespace engine
