#pragma once

// The toolbar's project card: the project's picture in a rounded frame, its name (with "*" while
// there are unsaved changes) and a second line with the author and the album. Message thread only.
#include "PryxShared/View/Components/Button.h"
#include "PryxShared/View/Components/Label.h"
#include "PryxShared/View/Components/PryxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace pryx
{
class ModelController;
class ProjectAttributes;
}

namespace pryx::View
{
class ProjectInfoWidget : public pz::View::PryxComponentT<juce::Component>
{
public:
    // Without a controller the program's model controller is used, whenever one exists.
    explicit ProjectInfoWidget(ModelController* modelController = nullptr);
    ~ProjectInfoWidget() override;

    // The project's name, and "*" while the document has unsaved changes; nothing without a project.
    void UpdateProjectName();
    // Name, picture and second line from the current project's attributes, then a new layout.
    void Refresh();

    // "author  •  album", whichever is present alone, or empty.
    static juce::String DetailsText(const ProjectAttributes& attributes);

    void paint(juce::Graphics& g) override;
    void resized() override;

    const juce::Image& GetPicture() const noexcept { return picture; }
    juce::ImageComponent& GetPictureFrame() noexcept { return image; }
    pz::View::Components::Label& GetNameLabel() noexcept { return nameLabel; }
    pz::View::Components::Label& GetDetailsLabel() noexcept { return detailsLabel; }
    // Covers the whole card; hidden until its owner gives it an action and shows it.
    pz::View::Components::Button& GetOverlayButton() noexcept { return overlayButton; }


private:
    ModelController* Model() const;

    ModelController* model = nullptr;
    juce::Image picture;
    juce::ImageComponent image;
    pz::View::Components::Label nameLabel { juce::String(), 0 };
    pz::View::Components::Label detailsLabel;
    pz::View::Components::Button overlayButton;
};
} // namespace pryx::View
