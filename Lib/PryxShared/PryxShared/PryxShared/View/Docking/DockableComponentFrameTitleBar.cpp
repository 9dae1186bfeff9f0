#include "PryxShared/View/Docking/DockableComponentFrameTitleBar.h"

#include "PryxShared/View/Docking/DockMenu.h"
#include "PryxShared/View/Docking/IDockingContainer.h"
#include "PryxShared/View/Presentation/LookAndFeel.h"

namespace pz::View::Docking
{
namespace
{
juce::Colour ThemeColour(const juce::Component& component, int32_t id)
{
    if (auto* lookAndFeel = dynamic_cast<Presentation::LookAndFeel*>(&component.getLookAndFeel()))
        return Presentation::FindThemeColour(*lookAndFeel, id);
    return {};
}
} // namespace

DockableComponentFrameTitleBar::DockableComponentFrameTitleBar(IDockingContainer* c, juce::Component* view)
    : container(c), content(view)
{
}

DockableComponentFrameTitleBar::~DockableComponentFrameTitleBar() = default;

void DockableComponentFrameTitleBar::SetTitle(const juce::String& newTitle)
{
    title = newTitle;
    repaint();
}

juce::String DockableComponentFrameTitleBar::onInit()
{
    if (container == nullptr || container->IsDockedAt(content, DockPosition::Fill))
        return {};
    const auto position = container->GetDockPosition(content);
    expandButton.reset();
    expandButton = std::make_unique<Components::Button>(GetExpandButtonIconKind(position));
    expandButton->setSize(kButtonSize, kButtonSize);
    expandButton->SetIconInset(kButtonIconInset);
    expandButton->setTooltip("Expand/collapse");
    expandButton->onClick = [this] {
        if (container != nullptr)
            container->ToggleExpanded(content);
    };
    addChildComponent(*expandButton);
    hoverable.onEnter = [this] {
        if (expandButton != nullptr)
            expandButton->setVisible(true);
    };
    hoverable.onExit = [this] {
        if (expandButton != nullptr)
            expandButton->setVisible(false);
    };
    UpdateButton();
    return {};
}

int DockableComponentFrameTitleBar::GetExpandButtonIconKind(DockPosition position) noexcept
{
    switch (position)
    {
    case DockPosition::Right: return Components::Button::IconChevronLeftRight;
    case DockPosition::Left: return Components::Button::IconChevronRightLeft;
    default: return Components::Button::IconChevronUpDown;
    }
}

void DockableComponentFrameTitleBar::UpdateButton()
{
    if (expandButton != nullptr && container != nullptr)
        expandButton->setToggleState(container->GetDockState(content) == DockState::Expanded,
                                     juce::dontSendNotification);
}

void DockableComponentFrameTitleBar::resized()
{
    if (expandButton == nullptr || container == nullptr)
        return;
    const int width = getWidth();
    const int height = getHeight();
    const int inset = std::min(kButtonInset, width);
    const int bw = std::min(kButtonSize, width - inset);
    const int bh = kButtonSize;
    const auto position = container->GetDockPosition(content);
    if (position == DockPosition::Left)
        expandButton->setBounds(inset, 0, bw, std::min(height, bh));
    else if (position == DockPosition::Right)
        expandButton->setBounds(width - inset - bw, 0, bw, std::min(height, bh));
    else
        expandButton->setBounds(width - inset - bw, (height - bh) / 2, bw, bh);
}

void DockableComponentFrameTitleBar::paint(juce::Graphics& g)
{
    g.fillAll(ThemeColour(*this, 2013));
    const juce::Font font(kFontHeight, juce::Font::bold);
    const auto colour = ThemeColour(*this, 4).withAlpha(kTextAlpha);
    g.setFont(font);
    g.setColour(colour);
    const int width = getWidth();
    const int height = getHeight();
    const int areaWidth = width < 5 ? 0 : width - 4;
    const int areaHeight = height < 5 ? 0 : height - 4;

    if (width > height)
    {
        g.drawText(title, juce::Rectangle<int>(2, 2, areaWidth, areaHeight), juce::Justification::centred, true);
        return;
    }

    // A collapsed side bar: the title runs along the bar, reading upwards on the left edge.
    const bool left = container != nullptr && container->IsDockedAt(content, DockPosition::Left);
    const auto transform = left ? juce::AffineTransform::rotation(-juce::MathConstants<float>::halfPi)
                                      .translated(2.0f, static_cast<float>(height - 2))
                                : juce::AffineTransform::rotation(juce::MathConstants<float>::halfPi)
                                      .translated(static_cast<float>(width - 2), 2.0f);
    const float length = static_cast<float>(areaHeight);
    const float thickness = static_cast<float>(areaWidth);
    juce::AttributedString text;
    text.append(title, font, colour);
    text.setJustification(juce::Justification::centred);
    juce::TextLayout layout;
    layout.createLayout(text, length);
    const float textHeight = layout.getHeight();
    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(transform);
    layout.draw(g, { 0.0f, (thickness - textHeight) / 2.0f, length, textHeight });
}

bool DockableComponentFrameTitleBar::OnMouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        return false;
    // The menu may move the view to another frame and delete this bar, so it runs from the
    // message loop rather than inside this press.
    const auto screenPosition = e.getScreenPosition();
    juce::Component::SafePointer<DockableComponentFrameTitleBar> self(this);
    juce::Component::SafePointer<juce::Component> view(content);
    juce::MessageManager::callAsync([self, view, screenPosition] {
        if (view == nullptr)
            return;
        ShowDockContextMenu(view.getComponent(), screenPosition);
        if (self != nullptr)
            self->UpdateButton();
    });
    return true;
}

bool DockableComponentFrameTitleBar::OnMouseDoubleClick(const juce::MouseEvent&)
{
    if (container != nullptr)
        container->ToggleExpanded(content);
    return true;
}
} // namespace pz::View::Docking
