#include "PryxShared/View/Utils/FindMainDocumentWindow.h"

namespace pz::View
{
juce::DocumentWindow* FindMainDocumentWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::DocumentWindow*>(desktop.getComponent(i)))
            return window;
    return nullptr;
}
} // namespace pz::View
