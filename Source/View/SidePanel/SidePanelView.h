#pragma once

// The panel at the right of the project views, with two pages: "Inspect" (the inspectors) and
// "Browse" (the loop browser).
#include "View/AppViewTypeIds.h"
#include "View/StandInView.h"

namespace pryx::View
{
class SidePanelView final : public StandInView<SidePanelAppViewTypeId>, private juce::ChangeListener
{
public:
    enum class Page
    {
        Inspect = 0,
        Browse = 1,
    };

    SidePanelView();
    ~SidePanelView() override;

    // The pages are owned by the main component; the panel shows the selected one.
    void SetPages(juce::Component* inspectPage, juce::Component* browsePage);
    void SelectPage(Page page);
    Page GetSelectedPage() const;
    juce::TabbedButtonBar& GetTabBar() noexcept { return tabs; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void ShowSelectedPage();

    juce::TabbedButtonBar tabs { juce::TabbedButtonBar::TabsAtTop };
    juce::Component* pages[2] = { nullptr, nullptr };
};
} // namespace pryx::View
