#include "PryxShared/View/Components/Panel.h"

#include "PryxShared/View/Components/Button.h"
#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Components/Label.h"
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

#include <utility>

namespace pz::View::Components
{
namespace
{
constexpr int titleLabelStyle = 12;

// Suspends the panel's own layout while it runs one.
class ScopedFlag
{
public:
    explicit ScopedFlag(bool& f) : flag(f), previous(std::exchange(f, true)) {}
    ~ScopedFlag() { flag = previous; }

private:
    bool& flag;
    bool previous;
};
} // namespace

Panel::Panel()
{
    SetIsCollapsible(true);
    Expand();
}

Panel::~Panel() = default;

void Panel::SetIsCollapsible(bool collapsible)
{
    if (collapsible)
    {
        collapseButton = std::make_unique<Button>();
        collapseButton->setTitle("Expand or Collapse");
        collapseButton->setSize(20, 20);
        collapseButton->iconInset = 5.0f;
        collapseButton->repaint();
        collapseButton->setTopLeftPosition(5, 5);
        collapseButton->onClick = [this] { Toggle(); };
        collapseButton->setVisible(true);
        addAndMakeVisible(*collapseButton);
    }
    else
        collapseButton.reset();
    ApplyHeaderStyle(false);
    Refresh();
}

void Panel::SetTitle(const std::string& title)
{
    if (title.empty())
        titleLabel.reset();
    else
    {
        titleLabel = std::make_unique<Label>(juce::String::fromUTF8(title.c_str()));
        int width = 0, height = 0;
        titleLabel->GetIdealSize(width, height);
        titleLabel->setSize(width, height);
        titleLabel->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*titleLabel);
    }
    ApplyHeaderStyle(false);
    Refresh();
}

std::string Panel::GetTitle() const
{
    return titleLabel != nullptr ? titleLabel->getText().toStdString() : std::string();
}

void Panel::SetContentComponent(juce::Component* component, int sizingMode)
{
    if (component == nullptr || content != nullptr)
        return;
    contentSizingMode = sizingMode;
    content = component;
    component->setVisible(true);
    addAndMakeVisible(component);
    Refresh();
}

void Panel::SetHeaderComponent(juce::Component* component)
{
    if (component == nullptr || header != nullptr)
        return;
    headerWidthMode = HeaderFillsRow;
    headerVisibilityMode = HeaderAlways;
    header = component;
    addChildComponent(component);
    Refresh();
}

void Panel::Expand()
{
    if (content != nullptr)
        content->setVisible(true);
    Refresh();
    CallListeners(true);
}

void Panel::Collapse()
{
    if (content != nullptr)
        content->setVisible(false);
    Refresh();
    CallListeners(false);
}

void Panel::CallListeners(bool expanded)
{
    // A listener may remove others (or itself) while it is told: only those still registered hear.
    const auto snapshot = listeners;
    for (auto* listener : snapshot)
        if (listeners.contains(listener))
        {
            if (expanded)
                listener->PanelExpanded(*this);
            else
                listener->PanelCollapsed(*this);
        }
}

void Panel::Toggle()
{
    if (IsExpanded())
        Collapse();
    else
        Expand();
}

bool Panel::IsExpanded() const { return content != nullptr && content->isVisible(); }

bool Panel::HasHeader() const { return collapseButton != nullptr || titleLabel != nullptr || header != nullptr; }

int Panel::GetHeaderHeight() const { return HasHeader() ? HeaderHeight : 0; }

int Panel::GetContentHeight() const
{
    if (content == nullptr)
        return 0;
    if (layoutSuspended && content->isVisible() && contentSizingMode == ContentFillsPanel)
        return getHeight() - GetHeaderHeight() - 15;
    return content->getHeight();
}

int Panel::GetTitleAreaRight() const
{
    return (collapseButton != nullptr ? collapseButton->getWidth() + 5 : 0)
           + (titleLabel != nullptr ? titleLabel->getWidth() + 10 : 5);
}

void Panel::Refresh()
{
    const bool expanded = IsExpanded();
    if (collapseButton != nullptr)
        collapseButton->setToggleState(expanded, juce::dontSendNotification);
    if (header != nullptr)
    {
        bool visible = true;
        if (headerVisibilityMode == HeaderWhileExpanded)
            visible = expanded;
        else if (headerVisibilityMode == HeaderWhileCollapsed)
            visible = !expanded;
        header->setVisible(visible);
    }

    SetSizeLimits(*this, {});
    setBounds(getBounds());
    const int desired = GetDesiredHeight();
    if (desired == getHeight())
        resized();
    else
        setBounds(getX(), getY(), getWidth(), desired);

    const int collapsed = GetCollapsedHeight();
    SizeLimits limits;
    limits.minHeight = collapsed;
    if (!expanded)
        limits.maxHeight = collapsed;
    SetSizeLimits(*this, limits);
    SetBoundsWithinLimits(*this, getBounds());
}

void Panel::ApplyHeaderStyle(bool force)
{
    if (!force && !IsInitialised())
        return;
    if (collapseButton != nullptr)
        collapseButton->SetIconKind(Button::IconDisclosure);
    if (titleLabel != nullptr)
        titleLabel->SetLabelStyle(titleLabelStyle);
}

juce::String Panel::onInit()
{
    FinishInit();
    return {};
}

void Panel::FinishInit()
{
    setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
    ApplyHeaderStyle(true);
    layoutSuspended = false;
    resized();
}

void Panel::paint(juce::Graphics& g)
{
    // The first look and feel set on the panel or a parent, else the default; a look and feel that
    // cannot draw panels falls back to the shared one.
    auto* methods = dynamic_cast<LookAndFeelMethods*>(&getLookAndFeel());
    if (methods == nullptr)
        methods = dynamic_cast<LookAndFeelMethods*>(&juce::Desktop::getInstance().getDefaultLookAndFeel());
    if (methods != nullptr)
        methods->DrawPanelBackground(g, *this);
}

void Panel::resized()
{
    if (layoutSuspended)
        return;
    ScopedFlag suspend(layoutSuspended);
    const int buttonWidth = collapseButton != nullptr ? collapseButton->getWidth() : 0;
    const int labelWidth = titleLabel != nullptr ? titleLabel->getWidth() : 0;
    if (titleLabel != nullptr)
        titleLabel->setBounds(collapseButton != nullptr ? buttonWidth + 10 : 5, 0, labelWidth, GetHeaderHeight() + 10);
    if (header != nullptr)
    {
        const int left = 5 + (collapseButton != nullptr ? buttonWidth + 5 : 0) + (titleLabel != nullptr ? labelWidth + 5 : 0);
        int width = 0;
        if (headerWidthMode == HeaderKeepsWidth)
            width = header->getWidth();
        else if (headerWidthMode == HeaderFillsRow)
            width = getWidth() - 10 - (titleLabel != nullptr ? labelWidth + 5 : 0)
                    - (collapseButton != nullptr ? buttonWidth + 5 : 0);
        header->setBounds(left, 5, width, header->getHeight());
    }
    if (content != nullptr && content->isVisible())
        content->setBounds(5, HasHeader() ? 30 : 5, getWidth() - 10, GetContentHeight());
}

void Panel::childBoundsChanged(juce::Component* child)
{
    if (layoutSuspended || child != content.getComponent() || contentSizingMode != PanelFollowsContent)
        return;
    setBounds(getX(), getY(), getWidth(), IsExpanded() ? GetExpandedHeight() : GetHeaderHeight() + 10);
}

bool Panel::OnMouseUp(const juce::MouseEvent& e)
{
    // A release still carries the button it releases.
    if (collapseButton == nullptr || e.mods.getRawFlags() != juce::ModifierKeys::leftButtonModifier)
        return false;
    const auto at = e.getPosition();
    if (at.x < 0 || at.x > GetTitleAreaRight() || at.y < 0 || at.y > GetHeaderHeight())
        return false;
    Toggle();
    return true;
}
} // namespace pz::View::Components
