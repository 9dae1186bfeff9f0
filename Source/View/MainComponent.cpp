#include "View/MainComponent.h"

namespace pryx::View
{
MainComponent::MainComponent() { setSize(1280, 800); }

MainComponent::~MainComponent() = default;

void MainComponent::Shutdown() { shutDown = true; }

void MainComponent::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xff202124)); }
} // namespace pryx::View
