#pragma once

// The "Cover art" row of the project information panel: the project's picture with an edit
// button, and a "Browse..." button that the panel places and wires. Message thread only.
#include "PryxShared/View/Components/Button.h"
#include "PryxShared/View/Components/UIFormField.h"

#include <functional>

namespace pryx
{
struct ProjectAttributesRecord;
}

namespace pryx::View
{
class ProjectImagePicker : public pz::View::Components::UIFormWithImage
{
public:
    // The record belongs to the owning panel and must outlive the row.
    explicit ProjectImagePicker(ProjectAttributesRecord* attributes);

    juce::String onInit() override;

    pz::View::Components::Button& GetBrowseButton() noexcept { return browseButton; }
    ProjectAttributesRecord* GetAttributes() const noexcept { return attributes; }

    std::function<void()> onImageChosen;

protected:
    ProjectAttributesRecord* attributes = nullptr;

private:
    pz::View::Components::Button browseButton { juce::String("Browse...") };
};
} // namespace pryx::View
