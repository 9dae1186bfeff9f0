#pragma once

#include "PryxShared/View/Presentation/Themes/ColorScheme.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>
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

// A temporary folder whose "share" comes first in XDG_DATA_DIRS, so built-in themes are read from
// it, with a "work" folder beside it; Restore puts the variable back and deletes the folder.
struct DataFolderSandbox
{
    // False when a folder could not be made.
    bool Create(const juce::String& prefix)
    {
        root = juce::File::createTempFile(prefix);
        if (!root.createDirectory())
            return false;
        previousDataDirs = std::getenv("XDG_DATA_DIRS") != nullptr ? std::getenv("XDG_DATA_DIRS") : "";
        ::setenv("XDG_DATA_DIRS", (root.getChildFile("share").getFullPathName() + ":/usr/share").toRawUTF8(), 1);
        work = root.getChildFile("work");
        return work.createDirectory().wasOk();
    }
    void Restore()
    {
        ::setenv("XDG_DATA_DIRS", previousDataDirs.c_str(), 1);
        root.deleteRecursively();
    }

    juce::File root;
    juce::File work;
    std::string previousDataDirs;
};
} // namespace theme_test
