#include "PryxShared/View/Components/TabbedView.h"

#include "PryxShared/View/Presentation/LookAndFeel.h"
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

#include <algorithm>

namespace pz::View
{
namespace
{
constexpr int BackgroundColourId = 2015;
constexpr int OutlineColourId = 3;
constexpr int VerticalMargin = 24;

juce::Colour FindBackground(const juce::Component& view)
{
    // getLookAndFeel() already walks the parents and falls back to the desktop's default.
    if (auto* themed = dynamic_cast<Presentation::LookAndFeel*>(&view.getLookAndFeel()))
        return Presentation::FindThemeColour(*themed, BackgroundColourId);
    try
    {
        return Presentation::FindThemeColour(Presentation::GetLookAndFeel<Presentation::LookAndFeel>(),
                                             BackgroundColourId);
    }
    catch (const std::runtime_error&)
    {
        return juce::Colour();
    }
}
} // namespace

ViewTabButton::ViewTabButton(const juce::String& text, const juce::String& componentName,
                             const juce::String& description)
    : Components::Button(componentName)
{
    setButtonText(text);
    setDescription(description);
    SetButtonShape(ShapeTab);
    textJustification = juce::Justification::centredLeft;
}

//==============================================================================
ViewTabComponent::ViewTabComponent(const juce::var& groups)
{
    if (const auto* entries = groups.getArray())
        for (const auto& entry : *entries)
        {
            const auto name = entry.getProperty("name", "category").toString();
            const auto id = entry.getProperty("id", name).toString();
            auto button = std::make_unique<ViewTabButton>(name, id, "Display " + name);
            button->setRadioGroupId(RadioGroup);
            button->addListener(this);
            addAndMakeVisible(*button);
            buttons.push_back(std::move(button));
        }
    LayoutTabs();
    if (!buttons.empty())
    {
        buttons.front()->setToggleState(true, juce::dontSendNotification);
        setSize(TabWidth, buttons.back()->getBottom());
    }
}

ViewTabComponent::~ViewTabComponent()
{
    for (auto& button : buttons)
        button->removeListener(this);
}

void ViewTabComponent::LayoutTabs()
{
    int y = 0;
    for (auto& button : buttons)
    {
        button->setBounds(0, y, TabWidth, TabHeight);
        y = button->getBottom() + TabGap;
    }
}

void ViewTabComponent::addListener(Listener* listener)
{
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void ViewTabComponent::removeListener(Listener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void ViewTabComponent::buttonClicked(juce::Button* button)
{
    const auto id = button->getName().toStdString();
    // A listener may remove others (or delete the view) while being told.
    juce::Component::SafePointer<juce::Component> alive(this);
    const auto snapshot = listeners;
    for (auto* listener : snapshot)
    {
        if (alive == nullptr)
            return;
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->TabSelected(id);
    }
}

void ViewTabComponent::SetSelectedTab(const std::string& tabId)
{
    const auto id = juce::String::fromUTF8(tabId.c_str());
    for (auto& button : buttons)
        if (button->getName() == id)
        {
            button->setToggleState(true, juce::dontSendNotification);
            return;
        }
}

ViewTabButton* ViewTabComponent::GetTab(int index) const
{
    return juce::isPositiveAndBelow(index, GetNumTabs()) ? buttons[static_cast<size_t>(index)].get() : nullptr;
}

std::string ViewTabComponent::GetSelectedTab() const
{
    for (auto& button : buttons)
        if (button->getToggleState())
            return button->getName().toStdString();
    return {};
}

//==============================================================================
TabbedView::TabbedView(const juce::var& description) : tabs(description.getProperty("groups", juce::var()))
{
    tabs.addListener(this);
    // The tab column scrolls with the wheel only; it never shows a bar.
    tabViewport.setScrollBarsShown(false, false, true, false);
    tabViewport.setViewedComponent(&tabs, false);
    addAndMakeVisible(tabViewport);
    contentViewport.setScrollBarsShown(true, false, true, false);
    addAndMakeVisible(contentViewport);
}

TabbedView::~TabbedView()
{
    tabs.removeListener(this);
    // The pages and their headers belong to the subclass.
    contentViewport.setViewedComponent(nullptr, false);
}

juce::Component* TabbedView::GetCurrentHeader() const
{
    if (auto* page = dynamic_cast<ViewTabContentBase*>(contentViewport.getViewedComponent()))
        return page->GetHeader();
    return nullptr;
}

void TabbedView::TabSelected(const std::string& tabId)
{
    OnTabSelected(tabId);
    if (auto* old = dynamic_cast<ViewTabContentBase*>(contentViewport.getViewedComponent()))
    {
        old->SetActive(false);
        if (auto* header = old->GetHeader())
            removeChildComponent(header);
    }
    auto* page = GetTabContent(tabId);
    contentViewport.setViewedComponent(page, false);
    if (auto* now = dynamic_cast<ViewTabContentBase*>(page))
    {
        now->SetActive(true);
        if (auto* header = now->GetHeader())
            addAndMakeVisible(header);
    }
    tabs.SetSelectedTab(tabId);
    resized();
}

void TabbedView::resized()
{
    const int width = getWidth();
    const int innerHeight = getHeight() - VerticalMargin;
    const int height = std::max(innerHeight, 0);
    // Too many tabs to fit: the column keeps its natural height and the list scrolls.
    if (tabs.GetNumTabs() * ViewTabComponent::TabHeight < innerHeight)
        tabs.setSize(tabs.getWidth(), innerHeight);

    const int x0 = width > 0 ? 1 : 0;
    int remaining = std::max(width, 0) - x0;
    const int listWidth = std::min(tabs.getWidth(), remaining);
    tabViewport.setBounds(x0, Margin, listWidth, height);
    remaining -= listWidth;
    const int gap = std::min(Gap, remaining);
    remaining -= gap;
    const int contentX = x0 + listWidth + gap;
    remaining -= std::min(Margin, remaining);
    const int contentWidth = remaining;

    int contentY = Margin;
    int contentHeight = height;
    if (auto* header = GetCurrentHeader())
    {
        header->setBounds(contentX, Margin, contentWidth, std::min(height, headerMaxHeight));
        contentY += header->getHeight();
        contentHeight -= header->getHeight();
    }
    contentViewport.setBounds(contentX, contentY, contentWidth, contentHeight);
    LayoutTabContents(contentWidth - contentViewport.getScrollBarThickness(), innerHeight);
}

void TabbedView::paint(juce::Graphics& g)
{
    g.fillAll(FindBackground(*this));
    g.setColour(findColour(OutlineColourId));
    g.fillRect(static_cast<float>(tabViewport.getRight()) + static_cast<float>(Margin), 0.0f, 1.0f,
               static_cast<float>(getHeight()));
}
} // namespace pz::View
