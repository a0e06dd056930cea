/*
 * Moves the name and component into the mediator; the component can be replaced later, the name
 * cannot.
 */
#include "engine/mvc/Mediator.h"

#include <utility>

namespace engine::mvc {

Mediator::Mediator(std::string name, std::any viewComponent)
    : name_(std::move(name)), viewComponent_(std::move(viewComponent)) {}

void Mediator::SetViewComponent(std::any viewComponent) {
    viewComponent_ = std::move(viewComponent);
}

}  // namespace engine::mvc
