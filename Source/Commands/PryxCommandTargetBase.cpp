#include "Commands/PryxCommandTargetBase.h"

#include "Commands/PryxCommandManager.h"

namespace pryx
{
PryxCommandTargetBase::~PryxCommandTargetBase()
{
    // Keep the master alive across the unregistration so that the delegator can match its entries.
    masterReference.getSharedPointer(this);
    if (auto* manager = PryxCommandManager::GetCurrent())
        manager->UnregisterCommandTarget(CommandTargetRef(this));
    masterReference.clear();
}

juce::ApplicationCommandTarget* PryxCommandTargetBase::getNextCommandTarget()
{
    return findFirstTargetParentComponent();
}
} // namespace pryx
