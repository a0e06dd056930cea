#pragma once

#include <any>
#include <string>

namespace host {

// An event record: its name and an optional parameter.
struct NotiData {
    NotiData(std::string name, std::any param)
        : evName(std::move(name)), evParam(std::move(param)) {}
    std::string evName;
    std::any evParam;
};

}  // namespace host
