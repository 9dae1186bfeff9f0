#include "Controller/Undo/PryxUndoManager.h"

namespace pryx
{
PryxUndoManager::~PryxUndoManager() = default;

namespace
{
class EditFlagScope
{
public:
    explicit EditFlagScope(std::atomic<bool>* flagToHold)
        : flag(flagToHold), previous(flag != nullptr && flag->exchange(true))
    {
    }
    ~EditFlagScope()
    {
        if (flag != nullptr)
            flag->exchange(previous);
    }
    EditFlagScope(const EditFlagScope&) = delete;
    EditFlagScope& operator=(const EditFlagScope&) = delete;

private:
    std::atomic<bool>* flag;
    bool previous;
};
} // namespace

pz::Result PerformUndoStep(juce::UndoManager& manager, std::atomic<bool>* graphEditFlag, bool redo)
{
    const EditFlagScope scope(graphEditFlag);
    if (!(redo ? manager.redo() : manager.undo()))
        return pz::Result_Error;
    // A step that went through always leaves the opposite step available; a failed one cleared
    // the whole history.
    if (!(redo ? manager.canUndo() : manager.canRedo()))
    {
        pz::Error::LogResult(pz::Result_Error, __FILE__, redo ? "pryx::Redo" : "pryx::Undo", __LINE__);
        return pz::Result_Error;
    }
    return pz::Result_Success;
}
} // namespace pryx
