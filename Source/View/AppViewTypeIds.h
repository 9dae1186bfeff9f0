#pragma once

// Type ids of the program's dockable app views; saved layouts name views by them.
#include <juce_core/juce_core.h>

namespace pryx::View
{
#define PRYX_APP_VIEW_TYPE_ID(Name, Text)                                                                              \
    struct Name                                                                                                        \
    {                                                                                                                  \
        static juce::Uuid TypeId() { return juce::Uuid(Text); }                                                        \
    };

PRYX_APP_VIEW_TYPE_ID(AppTitleBarAppViewTypeId, "5de08a4441244ddbb381b866a51bf114")

#undef PRYX_APP_VIEW_TYPE_ID
} // namespace pryx::View
