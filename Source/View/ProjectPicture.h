#pragma once

// The picture of a project by its image choice: 1 the snapshot file, 2 the user's profile picture,
// 3 the icon file, 100 to 170 a built-in cover art (track icon choice - 100). Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace pryx
{
struct ProjectAttributesRecord;
}

namespace pryx::View
{
inline constexpr int32_t FirstCoverArtChoice = 100;
inline constexpr int32_t LastCoverArtChoice = 170;
inline constexpr int CoverArtSize = 200;

// "ProfileImage.png" in the images folder of the user named by the setting "UserName"; the empty
// file without a user name or settings.
juce::File GetProfilePictureFile();
// That file's picture; the built-in default picture (CoverArtSize square) when it is missing or
// unreadable.
juce::Image GetProfilePicture();
juce::Image GetDefaultProfilePicture();

// Possibly invalid. Built-in cover art comes as drawn, without recolouring. Any choice outside the
// table, and choice 3 without its file: with the fallback flag the profile picture (the default
// one when the user has none), or the snapshot when even that fails; without the flag no picture.
juce::Image ProjectPicture(const ProjectAttributesRecord& record, int32_t choice, bool withFallback);

// The picture the project information widget shows: built-in cover art recoloured for the dark
// toolbar (placeholder colours silver-grey, magenta transparent), anything else as ProjectPicture
// with the fallback flag.
juce::Image ProjectImageFor(const ProjectAttributesRecord& record, int32_t choice);

// The drawable stretched over a cleared CoverArtSize-square ARGB image.
juce::Image RenderCoverArt(const juce::Drawable& drawable);
// The same from a copy of the drawable with the widget's colour swaps.
juce::Image RenderDisplayCoverArt(const juce::Drawable& drawable);
} // namespace pryx::View
