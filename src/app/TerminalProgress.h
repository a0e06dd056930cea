#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/mvc/Mediator.h"

namespace app {

// Draws the loading screen's label and progress in the terminal: a bar redrawn in place on a
// terminal, one line per change of label or percentage otherwise.
class TerminalProgress : public engine::mvc::Mediator {
public:
    static constexpr const char* NAME = "TerminalProgress";
    explicit TerminalProgress(FILE* out);
    ~TerminalProgress() override;

    std::vector<std::string> ListNotificationInterests() const override;
    void HandleNotification(const engine::mvc::INotification& notification) override;

    // "label [#####-----]  50%", or the label alone for a negative progress.
    static std::string Render(const std::string& label, float progress, int width);

private:
    FILE* out_;
    bool terminal_;
    std::string last_;
};

}  // namespace app
