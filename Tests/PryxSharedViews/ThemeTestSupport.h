#pragma once

#include "PryxShared/View/Presentation/Themes/ColorScheme.h"

#include <vector>

namespace theme_test
{
using Hint = pz::View::Presentation::Themes::ThemeNotificationHint;

// Collects the scheme's hints on the broadcasting thread.
class HintRecorder : public pz::Utils::Listener<Hint>
{
public:
    explicit HintRecorder(pz::View::Presentation::Themes::ColorScheme& s) : scheme(s) { StartListening(&scheme); }
    ~HintRecorder() override { StopListening(&scheme); }
    std::vector<Hint> hints;

protected:
    void onNotification(const pz::Utils::Notification<Hint>& notification) override { hints.push_back(notification.hint); }

private:
    pz::View::Presentation::Themes::ColorScheme& scheme;
};
} // namespace theme_test
