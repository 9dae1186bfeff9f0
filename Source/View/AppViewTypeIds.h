#pragma once

// The app-view kinds of the main window. Saved layouts name views by these ids, so they never
// change.
#include <juce_core/juce_core.h>

namespace pryx::View
{
#define PRYX_APP_VIEW_TYPE_ID(Name, Text)                                                                              \
    struct Name                                                                                                        \
    {                                                                                                                  \
        static juce::Uuid TypeId() { return juce::Uuid(Text); }                                                        \
    };

PRYX_APP_VIEW_TYPE_ID(ProjectViewContainerAppViewTypeId, "6ea580d9716844368548f1877708be69")
PRYX_APP_VIEW_TYPE_ID(LyricsPrompterAppViewTypeId, "7763b1854a074e81b0087b7691f01593")
PRYX_APP_VIEW_TYPE_ID(TrackEditorAppViewTypeId, "d26ddd6cb9a948c3be953a6312dd889c")
PRYX_APP_VIEW_TYPE_ID(PianoRollAppViewTypeId, "bca3563752bd41d88fc9fe6ba189c347")
PRYX_APP_VIEW_TYPE_ID(AudioClipEditorAppViewTypeId, "212f002ebab543d4993d1990f5ca2f38")
PRYX_APP_VIEW_TYPE_ID(SidePanelAppViewTypeId, "839d85d2fc594a6da0f008e09c4193c0")
PRYX_APP_VIEW_TYPE_ID(MainToolbarAppViewTypeId, "ecad0ed543fb4604811422c9750c101d")
PRYX_APP_VIEW_TYPE_ID(StatusBarAppViewTypeId, "a2f1a82be66c45259f717f291685ed31")
PRYX_APP_VIEW_TYPE_ID(VirtualMIDIControllerAppViewTypeId, "5c2d91441b834e07a9683f126d449ae2")
PRYX_APP_VIEW_TYPE_ID(TempoInspectorAppViewTypeId, "afbbaad70a234877a7fc26318bbfc38b")
PRYX_APP_VIEW_TYPE_ID(AppTitleBarAppViewTypeId, "5de08a4441244ddbb381b866a51bf114")
PRYX_APP_VIEW_TYPE_ID(TracksViewAppViewTypeId, "4e8c6bfc2bd94ae4b7708991bd6a12e7")

#undef PRYX_APP_VIEW_TYPE_ID
} // namespace pryx::View
