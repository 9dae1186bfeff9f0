#include "View/TemplateImagePicker.h"

namespace pryx::View
{
TemplateImagePicker::TemplateImagePicker(ProjectAttributesRecord* attributes, const juce::Uuid& id)
    : ProjectImagePicker(attributes), trackId(id)
{
}
} // namespace pryx::View
