#include "PryxShared/View/Utils/PryxDragAndDropContainer.h"

namespace pz::View::Utils
{
void PryxDragAndDropContainer::AddDragAndDropListener(Listener* listener)
{
    if (listener == nullptr)
        return;
    if (listeners == nullptr)
        listeners = std::make_unique<juce::ListenerList<Listener>>();
    listeners->add(listener);
}

void PryxDragAndDropContainer::RemoveDragAndDropListener(Listener* listener)
{
    if (listeners != nullptr)
        listeners->remove(listener);
}

bool PryxDragAndDropContainer::HasDragAndDropListener(Listener* listener) const
{
    return listeners != nullptr && listeners->contains(listener);
}

void PryxDragAndDropContainer::dragOperationStarted(const juce::DragAndDropTarget::SourceDetails& details)
{
    if (listeners != nullptr)
        listeners->call([&](Listener& l) { l.DragOperationStarted(details); });
}

void PryxDragAndDropContainer::dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& details)
{
    if (listeners != nullptr)
        listeners->call([&](Listener& l) { l.DragOperationEnded(details); });
}
} // namespace pz::View::Utils
