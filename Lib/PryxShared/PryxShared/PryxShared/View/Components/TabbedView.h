#pragma once

// The page switcher of the preferences and the start screen: a column of tab buttons on the left,
// built from a JSON description {"groups":[{"name":..,"id":..},..]}, and a scrolling page on the
// right, optionally under a fixed header. Subclasses own the pages. Message thread only.
#include "PryxShared/View/Components/Button.h"
#include "PryxShared/View/Components/PryxComponent.h"
#include "PryxShared/View/Components/WindowCommandForwarder.h"

#include <memory>
#include <string>
#include <vector>

namespace pz::View
{
// Implemented by pages that want to know when they are shown, or that bring a header.
class ViewTabContentBase
{
public:
    virtual ~ViewTabContentBase() = default;
    virtual void SetActive(bool active) = 0;
    // Null when the page has no header.
    virtual juce::Component* GetHeader() = 0;
};

class ViewTabButton : public Components::Button
{
public:
    ViewTabButton(const juce::String& text, const juce::String& componentName, const juce::String& description);
};

class ViewTabComponent : public PryxComponentT<juce::Component>, public juce::Button::Listener
{
public:
    static constexpr int TabWidth = 136;
    static constexpr int TabHeight = 28;
    static constexpr int TabGap = 5;
    static constexpr int RadioGroup = 1;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void TabSelected(const std::string& tabId) = 0;
    };

    // groups: the description's "groups" array; anything else gives no tabs.
    explicit ViewTabComponent(const juce::var& groups);
    ~ViewTabComponent() override;

    void buttonClicked(juce::Button* button) override;
    // Turns on the first tab with that id without telling anyone; the others go off.
    void SetSelectedTab(const std::string& tabId);
    void LayoutTabs();

    // Adding a listener twice registers it once.
    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    int GetNumTabs() const noexcept { return static_cast<int>(buttons.size()); }
    ViewTabButton* GetTab(int index) const;
    // The id of the tab that is on, empty when none is.
    std::string GetSelectedTab() const;

private:
    std::vector<std::unique_ptr<ViewTabButton>> buttons;
    std::vector<Listener*> listeners;
};

class TabbedView : public PryxComponentT<juce::Component>,
                   public ViewTabComponent::Listener,
                   public WindowCommandForwarder
{
public:
    static constexpr int HeaderMaxHeight = 50;
    static constexpr int Margin = 12;
    static constexpr int Gap = 24;

    explicit TabbedView(const juce::var& description);
    ~TabbedView() override;

    // Shows the page of a tab: the subclass hears of it first, then the old page is put away and
    // the new one (with its header) shown.
    void TabSelected(const std::string& tabId) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    ViewTabComponent& GetTabComponent() noexcept { return tabs; }
    juce::Viewport& GetTabListViewport() noexcept { return tabViewport; }
    juce::Viewport& GetContentViewport() noexcept { return contentViewport; }

protected:
    // Give every page its width (and height where it wants) for the content area.
    virtual void LayoutTabContents(int width, int height) = 0;
    // The page of a tab, null when there is none.
    virtual juce::Component* GetTabContent(const std::string& tabId) = 0;
    // Told before the page of a tab is shown.
    virtual void OnTabSelected(const std::string& tabId) = 0;

private:
    juce::Component* GetCurrentHeader() const;

    juce::Viewport tabViewport;
    ViewTabComponent tabs;
    juce::Viewport contentViewport;
    int headerMaxHeight = HeaderMaxHeight;
};
} // namespace pz::View
