#pragma once

// The one history of performed edits, grouped into named transactions.
#include "Controller/Undo/PryxUndoable.h"
#include "PryxShared/Utils/Result.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <utility>

namespace pryx
{
class PryxUndoManager final : public juce::UndoManager
{
public:
    // At most 1000 actions stored, the newest 50 transactions always kept.
    PryxUndoManager() : juce::UndoManager(1000, 50) {}
    ~PryxUndoManager() override;
};

// Creates the action and hands it to the manager. Answers the action's result, or failureValue when
// the manager refused it (its perform failed, or an undo or redo was running). Once handed over the
// action may already be gone (refused, or replaced by a coalesced one), so the result is read from
// the action the manager now holds last, never through the pointer handed over.
template <typename Action, typename... Args>
typename Action::ResultType PerformUndoable(juce::UndoManager& manager, typename Action::ResultType failureValue,
                                            Args&&... args)
{
    if (!manager.perform(new Action(std::forward<Args>(args)...)))
        return failureValue;
    juce::Array<const juce::UndoableAction*> actions;
    manager.getActionsInCurrentTransaction(actions);
    if (auto* performed = dynamic_cast<const Action*>(actions.getLast()))
        return performed->GetResult();
    return failureValue;
}

// Undo (or redo) with the graph's edit flag set for its length and put back afterwards, also when
// an exception leaves it. Answers 1 when there was nothing to undo, and also when an action failed
// and the manager cleared the history (the manager itself still says it succeeded).
pz::Result PerformUndoStep(juce::UndoManager& manager, std::atomic<bool>* graphEditFlag, bool redo);
} // namespace pryx
