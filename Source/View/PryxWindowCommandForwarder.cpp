#include "View/PryxWindowCommandForwarder.h"

#include "Controller/PryxAccessors.h"
#include "Controller/ViewController.h"
#include "View/MainComponent.h"

namespace pryx::View
{
juce::ApplicationCommandTarget* PryxWindowCommandForwarder::getNextCommandTarget()
{
    return dynamic_cast<juce::ApplicationCommandTarget*>(GetMainComponent());
}

juce::Component* PryxWindowCommandForwarder::GetMainComponent() const
{
    auto* views = pryx::GetViewController();
    return views != nullptr ? views->GetMainComponent() : nullptr;
}
} // namespace pryx::View
