#pragma once

// The base of every undoable edit of the model: the result it leaves for whoever performed it and
// the child actions it performs as parts of itself.
#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <utility>
#include <vector>

namespace pryx
{
class SelectionController;
class UndoableSaveRestoreSelection;

template <typename T>
class PryxUndoable : public juce::UndoableAction
{
public:
    using ResultType = T;

    bool perform() override { return false; }
    bool undo() override { return false; }
    int getSizeInUnits() override { return 1; }
    juce::UndoableAction* createCoalescedAction(juce::UndoableAction*) override { return nullptr; }

    const T& GetResult() const noexcept { return result; }

    // Performs a new child; on failure undoes and releases every earlier child and answers null.
    template <typename C, typename... Args>
    std::shared_ptr<C> PerformChild(Args&&... args)
    {
        auto child = std::make_shared<C>(std::forward<Args>(args)...);
        if (child->perform())
        {
            children.push_back(child);
            return child;
        }
        child.reset();
        UndoChildren(true);
        return nullptr;
    }

    // Snapshots the whole selection as a child; performed before the parent's own change, so undoing
    // the parent puts the selection back last. Callers include "Controller/Selection/SelectionUndo.h".
    template <typename S = UndoableSaveRestoreSelection>
    std::shared_ptr<S> PerformSaveRestoreSelection(SelectionController* selection, bool clear = false)
    {
        return PerformChild<S>(selection, clear);
    }

    // Undoes the children from the last to the first; with release they are dropped.
    void UndoChildren(bool release)
    {
        for (auto it = children.rbegin(); it != children.rend(); ++it)
        {
            if (*it == nullptr)
                continue;
            (*it)->undo();
            if (release)
                it->reset();
        }
        if (release)
            children.clear();
    }

    // Performs the kept children again in their order; stops at the first that fails.
    bool PerformChildren()
    {
        for (auto& child : children)
            if (child == nullptr || !child->perform())
                return false;
        return true;
    }

protected:
    std::vector<std::shared_ptr<juce::UndoableAction>> children;
    T result {};
};
} // namespace pryx
