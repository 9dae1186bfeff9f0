#include "View/ProjectInfoWidget.h"

#include "Controller/ModelController.h"
#include "Controller/PryxAccessors.h"
#include "Model/ProjectAttributes.h"
#include "View/ProjectPicture.h"

#include <algorithm>

namespace pryx::View
{
namespace
{
constexpr char infoIconSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
                               R"(<circle cx="8" cy="8" r="6.5" fill="none" stroke="#000000" stroke-width="1"/>)"
                               R"(<path d="M8 7v4.5M8 4.5v1" fill="none" stroke="#000000" stroke-width="1.2"/></svg>)";
constexpr float pictureCornerSize = 4.0f;
} // namespace

ProjectInfoWidget::ProjectInfoWidget(ModelController* modelController) : model(modelController)
{
    overlayButton.SetSvgImage(infoIconSvg, sizeof(infoIconSvg) - 1);
    addAndMakeVisible(image);
    addAndMakeVisible(nameLabel);
    addAndMakeVisible(detailsLabel);
    addChildComponent(overlayButton);
}

ProjectInfoWidget::~ProjectInfoWidget() = default;

ModelController* ProjectInfoWidget::Model() const { return model != nullptr ? model : GetModelController(); }

juce::String ProjectInfoWidget::DetailsText(const ProjectAttributes& attributes)
{
    const auto author = juce::String::fromUTF8(attributes.GetAuthorName().c_str());
    const auto album = juce::String::fromUTF8(attributes.GetAlbum().c_str());
    if (author.isNotEmpty() && album.isNotEmpty())
        return author + juce::String::fromUTF8("  \xe2\x80\xa2  ") + album;
    return author.isNotEmpty() ? author : album;
}

void ProjectInfoWidget::UpdateProjectName()
{
    auto* controller = Model();
    ProjectAttributes* attributes = nullptr;
    if (controller == nullptr || controller->GetProjectAttributes(attributes) != pz::Result_Success
        || attributes == nullptr)
        return;
    auto name = juce::String::fromUTF8(attributes->GetName().c_str());
    if (controller->HasUnsavedChanges())
        name << "*";
    nameLabel.setText(name, juce::dontSendNotification);
}

void ProjectInfoWidget::Refresh()
{
    auto* controller = Model();
    ProjectAttributes* attributes = nullptr;
    if (controller == nullptr || controller->GetProjectAttributes(attributes) != pz::Result_Success
        || attributes == nullptr)
        return;
    UpdateProjectName();
    const ProjectAttributesRecord record(ProjectAttributes::ToVar(attributes));
    picture = ProjectImageFor(record, attributes->GetImageChoice());
    const auto details = DetailsText(*attributes);
    detailsLabel.setText(details, juce::dontSendNotification);
    // Above a second line the name sits at the bottom of its half, else in the middle.
    nameLabel.setJustificationType(details.isNotEmpty() ? juce::Justification::bottomLeft
                                                        : juce::Justification::centredLeft);
    if (auto* parent = getParentComponent())
        parent->resized();
    resized();
    repaint();
}

void ProjectInfoWidget::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    image.setBounds(0, 4, std::max(0, std::min(w, h) - 8), std::max(0, h - 8));
    const int x0 = std::min(w, h - 4);
    if (detailsLabel.getText().isNotEmpty())
    {
        const int top = h / 2;
        const int gap = std::min(h - top, 2);
        nameLabel.setBounds(x0, 0, w - x0, top);
        detailsLabel.setBounds(x0, top + gap, w - x0, h - top - gap);
    }
    else
    {
        nameLabel.setBounds(x0, 0, w - x0, h);
    }
    overlayButton.setBounds(0, 0, w, h);
}

void ProjectInfoWidget::paint(juce::Graphics& g)
{
    if (!picture.isValid())
        return;
    const auto frame = image.getBounds().toFloat();
    juce::Graphics::ScopedSaveState state(g);
    juce::Path clip;
    clip.addRoundedRectangle(frame, pictureCornerSize);
    g.reduceClipRegion(clip);
    if (!g.isClipEmpty())
        g.drawImage(picture, frame, juce::RectanglePlacement::stretchToFit);
}
} // namespace pryx::View
