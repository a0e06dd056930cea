/*
 * A notification that owns its name, body and type. The getters return references into it, so a
 * handler that wants to keep a value beyond the delivery has to copy it.
 */
#pragma once

#include <any>
#include <string>
#include <utility>

#include "engine/mvc/INotification.h"

namespace engine::mvc {

class Notification : public INotification {
public:
    explicit Notification(std::string name, std::any body = {}, std::string type = {})
        : name_(std::move(name)), body_(std::move(body)), type_(std::move(type)) {}

    const std::string& GetName() const override { return name_; }
    const std::any& GetBody() const override { return body_; }
    const std::string& GetType() const override { return type_; }

private:
    std::string name_;
    std::any body_;
    std::string type_;
};

}  // namespace engine::mvc
