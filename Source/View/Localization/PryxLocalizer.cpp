#include "View/Localization/PryxLocalizer.h"

#include <iterator>

namespace pryx::View::Localization
{
namespace
{
const char* const uploadTexts[] = {
    "Publish to Trelmar",
    "e.g. Added guitar and bass tracks",
    "Project name",
    "Upload Settings",
    "Audio Tracks",
    "MIDI Tracks",
    "Empty Tracks",
    "",
    "Buses",
    "Project Mixdown",
    "Will upload as new project.",
    "Upload As New Project",
    "Make Public",
    "Upload",
    "Please enter a valid project name",
    "Untitled Project",
    "Uploaded Trelmar projects cannot be empty. \nPlease select some audio/MIDI data and try again.",
    "Parent project doesn't exist or you are unauthorized to upload a revision.\nPlease upload as a new project "
    "instead.",
    "Unable to upload revision '",
    "Publish to Trelmar cancelled.",
};

const char* const libraryTexts[] = {
    "Browse Trelmar Projects",
    "Projects",
    "Refresh",
    "Public",
    "Project",
    "Modified",
    "Created",
    "Likes",
    "Plays",
    "Forks",
    "Public",
    "Other",
    "Others",
    "Project Settings",
    "Name",
    "Project URL",
    "Project name",
    "Description",
    "e.g. \"Added guitar, need vocals\"",
    "GENRE",
    "Explicit",
    "Forkable",
    "All public revisions in this project can be forked. Making them private will not affect existing forks by "
    "other users",
    "Revision History",
    "Select Revision",
    "Date",
    "Show Revision Tree",
    "Update",
    "Download Settings",
    "Track Regions",
    "Track Mixdown",
    "Project Mixdown",
    "Empty Tracks",
    "Import",
    "Load",
    "Refreshing Library...",
    "Downloading revision...",
    "Retrying download",
    "View Project Online",
    "[Latest]",
    "[Not Latest]",
    "Web Transfer pending. Please try later",
    "Unable to download revision '",
    "Track mixdown files were requested from Trelmar. Please retry downloading the project later.\n\nOpen with "
    "missing track mixdowns anyway?",
    "Unable to download some project assets. Open project anyway?",
    "Unable to connect. Check internet connection.",
    "Unable to access user song library, check login credentials.",
    "Only the revision creator can modify this field.",
    "Revision",
    "Revision Settings",
};

const char* const commonTexts[] = {
    "OK", "Cancel", "Yes", "No", "Help", "Expand", "Collapse", "Expand or Collapse", "Track", "Bus", "Mute", "Solo",
    "Search",
};

template <size_t N>
juce::String Lookup(const char* const (&table)[N], unsigned int id)
{
    return id < N ? juce::String::fromUTF8(table[id]) : juce::String();
}
} // namespace

PryxLocalizer& PryxLocalizer::GetInstance()
{
    static PryxLocalizer instance;
    return instance;
}

juce::String PryxLocalizer::GetUploadText(unsigned int id) const
{
    return Lookup(uploadTexts, id);
}

juce::String PryxLocalizer::GetLibraryText(unsigned int id) const
{
    return Lookup(libraryTexts, id);
}

juce::String PryxLocalizer::GetCommonText(unsigned int id) const
{
    return Lookup(commonTexts, id);
}
} // namespace pryx::View::Localization
