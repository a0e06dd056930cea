#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// A drawable UI element; its colour tints whatever it draws.
class Graphic : public Behaviour {
    GH_TYPE_BODY(Graphic)

public:
    Color color;
    bool raycastTarget = true;
};

class Text : public Graphic {
    GH_TYPE_BODY(Text)

public:
    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    int fontSize = 24;
    std::string font;
    int alignment = 4;  // 0..8, row-major from upper left; 4 is the middle

private:
    std::string text_;
};

// Shows a sprite, named by its asset path until sprites are real assets.
class Image : public Graphic {
    GH_TYPE_BODY(Image)

public:
    std::string sprite;
};

// Shows a whole texture through a UV rectangle (x, y, width, height).
class RawImage : public Graphic {
    GH_TYPE_BODY(RawImage)

public:
    std::string texture;
    std::vector<float> uvRect{0, 0, 1, 1};
};

// A value between minValue and maxValue, clamped on every write.
class Slider : public Behaviour {
    GH_TYPE_BODY(Slider)

public:
    float minValue = 0;
    float maxValue = 1;
    float GetValue() const { return value_; }
    void SetValue(float value);

private:
    float value_ = 0;
};

}  // namespace engine
