#include "View/MainComponent.h"

namespace pryx::View
{
MainComponent::MainComponent()
{
    titleBar.SetMenuBarModel(this);
    addAndMakeVisible(titleBar);
    WatchCommandManager();
    setSize(1280, 800);
}

MainComponent::~MainComponent() = default;

void MainComponent::Shutdown() { shutDown = true; }

void MainComponent::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xff202124)); }

void MainComponent::resized() { titleBar.setBounds(getLocalBounds().removeFromTop(appToolbarHeight)); }
} // namespace pryx::View
