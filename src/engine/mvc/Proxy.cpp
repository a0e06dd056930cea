/*
 * Moves name and data into the proxy; replacing the data sends no notification by itself.
 */
#include "engine/mvc/Proxy.h"

#include <utility>

namespace engine::mvc {

Proxy::Proxy(std::string name, std::any data) : name_(std::move(name)), data_(std::move(data)) {}

void Proxy::SetData(std::any data) {
    data_ = std::move(data);
}

}  // namespace engine::mvc
