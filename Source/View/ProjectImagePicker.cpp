#include "View/ProjectImagePicker.h"

#include "Model/ProjectAttributes.h"
#include "PryxShared/View/Components/ComponentProperties.h"
#include "View/ProjectPicture.h"

namespace pryx::View
{
namespace
{
constexpr int rowButtonStyle = 503;
constexpr int browseIconKind = 1;
} // namespace

ProjectImagePicker::ProjectImagePicker(ProjectAttributesRecord* record)
    : UIFormWithImage("Cover art"), attributes(record)
{
    browseButton.SetStyleValue(rowButtonStyle);
    browseButton.SetIconKind(browseIconKind);
}

juce::String ProjectImagePicker::onInit()
{
    if (attributes != nullptr)
        if (auto picture = ProjectPicture(*attributes, attributes->imageChoice, true); picture.isValid())
            field.CreateDrawableImage(picture);
    // The row takes the clicks that land on the picture (hover and the edit button work through it).
    field.setInterceptsMouseClicks(false, true);
    return UIFormWithImage::onInit();
}
} // namespace pryx::View
