#pragma once

// The image row of the template and project information panels. The panel that uses it brings
// what it shows, how the picture is chosen and its context menu; the row itself is the cover-art row.
#include "View/ProjectImagePicker.h"

#include <juce_core/juce_core.h>

namespace pryx::View
{
class TemplateImagePicker : public ProjectImagePicker
{
public:
    // A null track id is the project's own picture; any other id the picture of that track's template.
    TemplateImagePicker(ProjectAttributesRecord* attributes, const juce::Uuid& trackId);

    bool IsTemplateMode() const noexcept { return !trackId.isNull(); }
    const juce::Uuid& GetTrackId() const noexcept { return trackId; }

private:
    juce::Uuid trackId;
};
} // namespace pryx::View
