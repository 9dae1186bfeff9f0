#pragma once

// The program's drag-and-drop container: the framework's container that also tells its listeners
// when an internal drag starts and ends (auto-scrolling viewports follow the whole operation
// through it). Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace pz::View::Utils
{
class PryxDragAndDropContainer : public juce::DragAndDropContainer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void DragOperationStarted(const juce::DragAndDropTarget::SourceDetails& details) = 0;
        virtual void DragOperationEnded(const juce::DragAndDropTarget::SourceDetails& details) = 0;
    };

    // Adding a listener twice registers it once.
    void AddDragAndDropListener(Listener* listener);
    void RemoveDragAndDropListener(Listener* listener);
    bool HasDragAndDropListener(Listener* listener) const;

protected:
    void dragOperationStarted(const juce::DragAndDropTarget::SourceDetails& details) override;
    void dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& details) override;

private:
    // Made on first use: most containers never have a listener.
    std::unique_ptr<juce::ListenerList<Listener>> listeners;
};
} // namespace pz::View::Utils
