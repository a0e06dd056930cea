#include "app/TerminalProgress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "host/core/Notice.h"
#include "host/startup/PreloadViewData.h"

namespace app {

namespace {
constexpr int kBarWidth = 30;
}

TerminalProgress::TerminalProgress(FILE* out)
    : Mediator(NAME), out_(out), terminal_(::isatty(::fileno(out)) != 0) {}

TerminalProgress::~TerminalProgress() {
    if (terminal_ && !last_.empty()) std::fputc('\n', out_);
}

std::vector<std::string> TerminalProgress::ListNotificationInterests() const {
    return {host::Notice::UPDATE_PROGRESS, host::Notice::UPDATE_FINISH};
}

std::string TerminalProgress::Render(const std::string& label, float progress, int width) {
    if (progress < 0) return label;
    float p = std::clamp(progress, 0.0f, 1.0f);
    int filled = static_cast<int>(std::floor(p * static_cast<float>(width)));
    int percent = static_cast<int>(std::floor(p * 100.0f));
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(width - filled), '-');
    std::string number = std::to_string(percent);
    return label + " [" + bar + "] " + std::string(3 - std::min<size_t>(3, number.size()), ' ') +
           number + "%";
}

void TerminalProgress::HandleNotification(const engine::mvc::INotification& notification) {
    auto* data = notification.GetBodyAs<std::shared_ptr<host::PreloadViewData>>();
    if (!data || !*data) return;
    std::string line = Render((*data)->label, (*data)->progress, kBarWidth);
    if (line == last_) return;
    if (terminal_) {
        // Padded so that a shorter line wipes the longer one before it.
        std::fprintf(out_, "\r%-*s", static_cast<int>(std::max(line.size(), last_.size())),
                     line.c_str());
    } else {
        std::fprintf(out_, "%s\n", line.c_str());
    }
    std::fflush(out_);
    last_ = line;
}

}  // namespace app
