/*
 * Collects the names of loaded modules that look like parts of the Mesa driver and reopens them
 * with RTLD_NODELETE, which keeps them mapped even after their other handles are closed.
 */
#include "engine/render/DriverModules.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace engine {

void PinDriverModules() {
    std::vector<std::string> driver;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string::npos || name.find("_mesa") != std::string::npos ||
                name.find("libgallium") != std::string::npos ||
                name.find("libLLVM") != std::string::npos)
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            // Zero continues the walk; another value would end it.
            return 0;
        },
        &driver);
    // RTLD_NOLOAD: only modules already mapped; the handle is kept on purpose.
    for (const std::string& name : driver) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace engine
