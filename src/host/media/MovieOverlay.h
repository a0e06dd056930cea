#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/EventHandlers.h"

namespace host {

// A movie from the package's streaming assets played full screen on black, above every layer,
// until it ends or the screen is touched; then the overlay removes itself.
class MovieOverlay : public engine::Behaviour, public engine::IPointerDownHandler {
    GH_TYPE_BODY(MovieOverlay)

public:
    // `name` is relative to the streaming assets; one that would leave them is refused with a
    // warning. Returns the overlay's root node, or null when refused.
    static engine::Node* Show(const std::string& name);

    void OnPointerDown(engine::PointerEventData* e) override;

protected:
    void Update() override;

private:
    void FitPicture();
    bool fitted_ = false;
};

}  // namespace host
