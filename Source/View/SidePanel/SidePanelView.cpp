#include "View/SidePanel/SidePanelView.h"

namespace pryx::View
{
namespace
{
constexpr int kTabBarHeight = 28;
}

SidePanelView::SidePanelView()
    : StandInView("Side Panel", { "Side Panel", false, true, pz::View::Docking::DockPosition::Right,
                                  { pz::View::Docking::DockPosition::Right }, 1, false })
{
    const auto tabColour = findColour(juce::ResizableWindow::backgroundColourId);
    tabs.addTab("Inspect", tabColour, 0);
    tabs.addTab("Browse", tabColour, 1);
    tabs.setCurrentTabIndex(0, false);
    tabs.addChangeListener(this);
    addAndMakeVisible(tabs);
}

SidePanelView::~SidePanelView() { tabs.removeChangeListener(this); }

void SidePanelView::SetPages(juce::Component* inspectPage, juce::Component* browsePage)
{
    for (auto* page : pages)
        if (page != nullptr)
            removeChildComponent(page);
    pages[0] = inspectPage;
    pages[1] = browsePage;
    for (auto* page : pages)
        if (page != nullptr)
            addChildComponent(page);
    ShowSelectedPage();
    resized();
}

void SidePanelView::SelectPage(Page page) { tabs.setCurrentTabIndex(static_cast<int>(page), true); }

SidePanelView::Page SidePanelView::GetSelectedPage() const
{
    return tabs.getCurrentTabIndex() == 1 ? Page::Browse : Page::Inspect;
}

void SidePanelView::paint(juce::Graphics& g) { g.fillAll(findColour(juce::ResizableWindow::backgroundColourId)); }

void SidePanelView::resized()
{
    auto area = getLocalBounds();
    tabs.setBounds(area.removeFromTop(kTabBarHeight));
    for (auto* page : pages)
        if (page != nullptr)
            page->setBounds(area);
}

void SidePanelView::changeListenerCallback(juce::ChangeBroadcaster*) { ShowSelectedPage(); }

void SidePanelView::ShowSelectedPage()
{
    const int selected = tabs.getCurrentTabIndex();
    for (int i = 0; i < 2; ++i)
        if (pages[i] != nullptr)
            pages[i]->setVisible(i == selected);
}
} // namespace pryx::View
