#include "app/AnalyticsCommand.h"

#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "engine/io/Device.h"
#include "host/platform/AnalyticsStore.h"

namespace app {

int AnalyticsCommand(int argc, char** argv, std::ostream& out) {
    namespace fs = std::filesystem;
    bool dump = false;
    std::optional<fs::path> data;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--dump") {
            dump = true;
        } else if (a == "--data" && i + 1 < argc) {
            data = argv[++i];
        } else {
            throw std::invalid_argument(a == "--data" ? "--data needs a value"
                                                      : "unknown option " + a);
        }
    }
    if (!dump) throw std::invalid_argument("analytics needs --dump");

    fs::path folder = data ? *data : fs::path(engine::Device::PersistentDataPath());
    fs::path file = folder / host::AnalyticsStore::kFileName;
    // Opening would create an empty store: a wrong folder must not leave one behind.
    if (!fs::exists(file)) throw std::runtime_error("no analytics store at " + file.string());
    host::AnalyticsStore store(file);
    for (const auto& e : store.Oldest(std::numeric_limits<int32_t>::max()))
        out << e.id << '\t' << e.uid << '\t' << e.time << '\t' << e.name << '\t' << e.data << '\n';
    return 0;
}

}  // namespace app
