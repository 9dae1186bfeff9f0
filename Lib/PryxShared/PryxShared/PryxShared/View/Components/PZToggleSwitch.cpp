#include "PryxShared/View/Components/PZToggleSwitch.h"

#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Components/PZToggleSwitchParameterAttachment.h"
#include "PryxShared/View/Presentation/LookAndFeel.h"

#include <cmath>

namespace pz::View::Components
{
namespace
{
constexpr int trackHeights[] = { 12, 16, 24 };
constexpr int toggleWidths[] = { 24, 24, 36 };
} // namespace

float ViewAnimation::EaseOut(float linear)
{
    // x(s) = 3(1-s)s^2 * 0.58 + s^3 and y(s) = 3(1-s)s^2 + s^3 with the first control point at the
    // origin; x is increasing, so bisection finds s for the time.
    const double t = juce::jlimit(0.0, 1.0, static_cast<double>(linear));
    double low = 0.0, high = 1.0, s = t;
    for (int i = 0; i < 30; ++i)
    {
        s = 0.5 * (low + high);
        const double x = 3.0 * (1.0 - s) * s * s * 0.58 + s * s * s;
        if (x < t)
            low = s;
        else
            high = s;
    }
    return static_cast<float>(3.0 * (1.0 - s) * s * s + s * s * s);
}

PZToggleSwitch::PZToggleSwitchItem::PZToggleSwitchItem(PZToggleSwitch& ownerSwitch, std::optional<int> itemId,
                                                       std::shared_ptr<juce::Drawable> itemImage, std::string itemText,
                                                       std::string itemTooltip)
    : owner(ownerSwitch), id(itemId), image(std::move(itemImage)), text(std::move(itemText)),
      tooltip(std::move(itemTooltip))
{
    setRepaintsOnMouseActivity(true);
}

juce::String PZToggleSwitch::PZToggleSwitchItem::getTooltip()
{
    return juce::String::fromUTF8(tooltip.data(), static_cast<int>(tooltip.size()));
}

PZToggleSwitch::PZToggleSwitch()
    : frames(this, [this] { AdvanceAnimations(juce::Time::getMillisecondCounterHiRes()); })
{
    MakeToggle();
}

PZToggleSwitch::~PZToggleSwitch()
{
    parameterAttachment.reset();
    onSelectionChanged = nullptr;
    selected = pressed = nullptr;
    items.clear();
}

PZToggleSwitch::PZToggleSwitchItem* PZToggleSwitch::GetItem(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return items[static_cast<size_t>(index)].get();
}

int PZToggleSwitch::IndexOf(const PZToggleSwitchItem* item) const
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

int PZToggleSwitch::AddItem(std::optional<int> itemId, std::shared_ptr<juce::Drawable> image, const juce::String& text)
{
    if (mode == ModeToggle)
    {
        Clear();
        mode = ModeLabelledToggle;
    }
    else if (mode == ModeLabelledToggle)
    {
        // The trailing blank item of a labelled toggle gives way to the second segment.
        if (selected == items.back().get())
            selected = nullptr;
        if (pressed == items.back().get())
            pressed = nullptr;
        items.pop_back();
        mode = ModeSegmented;
    }

    auto item = std::make_unique<PZToggleSwitchItem>(*this, itemId, std::move(image), text.toStdString());
    item->addMouseListener(this, true);
    addAndMakeVisible(*item);
    items.push_back(std::move(item));
    const int index = GetItemCount() - 1;
    if (selected == nullptr)
        selected = items.front().get();
    if (mode == ModeLabelledToggle)
        AddBlankItem();
    resized();
    return index;
}

int PZToggleSwitch::AddBlankItem()
{
    auto item = std::make_unique<PZToggleSwitchItem>(*this, std::nullopt, nullptr, std::string());
    item->addMouseListener(this, true);
    addAndMakeVisible(*item);
    items.push_back(std::move(item));
    if (selected == nullptr)
        selected = items.front().get();
    resized();
    return GetItemCount() - 1;
}

void PZToggleSwitch::Clear()
{
    mode = ModeCleared;
    selected = pressed = nullptr;
    highlight = {};
    mouseDownAnimator.running = mouseUpAnimator.running = false;
    items.clear();
    resized();
}

void PZToggleSwitch::MakeToggle()
{
    Clear();
    AddBlankItem();
    AddBlankItem();
    mode = ModeToggle;
    resized();
}

void PZToggleSwitch::SetSelectedItem(PZToggleSwitchItem* item, bool notify)
{
    if (item == selected)
        return;
    selected = item;
    mouseDownAnimator.running = false;
    StartMouseUpAnimation();
    if (!notify)
        return;
    Broadcast(PZToggleSwitchNotificationHint::SelectionChanged);
    if (onSelectionChanged)
        juce::MessageManager::callAsync([callback = onSelectionChanged] { callback(); });
}

void PZToggleSwitch::SetSelectedIndex(int index, bool notify)
{
    SetSelectedItem(GetItem(index), notify);
}

void PZToggleSwitch::SelectItemById(std::optional<int> itemId)
{
    if (!itemId)
        return;
    PZToggleSwitchItem* match = nullptr;
    for (auto& item : items)
        if (item->GetId() == itemId)
        {
            match = item.get();
            break;
        }
    SetSelectedItem(match, true);
}

int PZToggleSwitch::GetSelectedIndex() const
{
    return IndexOf(selected);
}

float PZToggleSwitch::GetPosition() const
{
    const int count = GetItemCount();
    if (count < 2)
        return 0.0f;
    return static_cast<float>(GetSelectedIndex()) / static_cast<float>(count - 1);
}

void PZToggleSwitch::SetPosition(float position)
{
    const int count = GetItemCount();
    if (count < 2)
        return;
    const float index = static_cast<float>(count - 1) * juce::jlimit(0.0f, 1.0f, position);
    SetSelectedIndex(static_cast<int>(std::round(index)), true);
}

std::pair<int, int> PZToggleSwitch::GetIdealSize() const
{
    if (IsToggleLayout())
        return { toggleWidths[size], getHeight() };
    return { getWidth(), juce::jmin(trackHeights[size], getHeight()) };
}

void PZToggleSwitch::AttachParameter(juce::RangedAudioParameter* parameter, bool inverted)
{
    parameterAttachment.reset();
    if (parameter != nullptr)
        parameterAttachment = std::make_unique<PZToggleSwitchParameterAttachment>(*this, *parameter, inverted);
}

void PZToggleSwitch::SetTooltip(const juce::String& text)
{
    if (!items.empty())
        items.front()->SetTooltipText(text.toStdString());
}

void PZToggleSwitch::SetSwitchSize(int newSize)
{
    size = juce::jlimit(0, 2, newSize);
    resized();
    repaint();
}

int PZToggleSwitch::TrackHeight() const
{
    return IsToggleLayout() ? getHeight() : juce::jmin(trackHeights[size], getHeight());
}

int PZToggleSwitch::TrackWidth() const
{
    return IsToggleLayout() ? toggleWidths[size] : getWidth();
}

void PZToggleSwitch::resized()
{
    const int innerWidth = TrackWidth() - 4;
    const int innerHeight = TrackHeight() - 4;
    if (innerWidth <= 0 || innerHeight <= 0 || items.empty())
        return;
    const float itemWidth = static_cast<float>(innerWidth) / static_cast<float>(items.size());
    const float itemHeight = IsToggleLayout() ? itemWidth : static_cast<float>(innerHeight);
    const float y = (static_cast<float>(innerHeight) - itemHeight) * 0.5f + 2.0f;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const juce::Rectangle<float> bounds(2.0f + static_cast<float>(i) * itemWidth, y, itemWidth, itemHeight);
        items[i]->setBounds(bounds.toNearestInt());
        if (items[i].get() == selected)
            highlight = bounds;
    }
}

PZToggleSwitch::PZToggleSwitchItem* PZToggleSwitch::ItemOf(const juce::MouseEvent& e) const
{
    for (auto& item : items)
        if (e.eventComponent == item.get() || item->isParentOf(e.eventComponent))
            return item.get();
    return nullptr;
}

bool PZToggleSwitch::OnMouseDown(const juce::MouseEvent& e)
{
    auto* item = ItemOf(e);
    if (item == nullptr)
        return false;
    pressed = item;
    if (IsToggleLayout() && item == selected)
        pressed = item == items.front().get() ? items.back().get() : items.front().get();
    mouseUpAnimator.running = false;
    StartMouseDownAnimation();
    return true;
}

bool PZToggleSwitch::OnMouseUp(const juce::MouseEvent& e)
{
    auto* item = ItemOf(e);
    if (item == nullptr)
        return false;
    if (mode != ModeSegmented && item == selected)
        SetSelectedItem(item == items.front().get() ? items.back().get() : items.front().get(), true);
    else
        SetSelectedItem(item, true);
    return true;
}

void PZToggleSwitch::StartMouseUpAnimation()
{
    if (selected == nullptr)
    {
        mouseUpAnimator.running = false;
        return;
    }
    const auto target = selected->getBoundsInParent().toFloat();
    mouseUpAnimator = { true, std::nullopt, highlight, target };
    repaint();
}

void PZToggleSwitch::StartMouseDownAnimation()
{
    if (pressed == nullptr || pressed == selected)
        return;
    auto target = highlight;
    if (highlight.getX() < static_cast<float>(pressed->getX()))
        target.setWidth(target.getWidth() + 5.0f);
    else
        target = { target.getX() - 5.0f, target.getY(), juce::jmax(0.0f, target.getWidth() + 5.0f),
                   target.getHeight() };
    mouseDownAnimator = { true, std::nullopt, highlight, target };
    repaint();
}

void PZToggleSwitch::AdvanceAnimations(double nowMs)
{
    Advance(mouseDownAnimator, nowMs);
    Advance(mouseUpAnimator, nowMs);
}

void PZToggleSwitch::Advance(Animator& animator, double nowMs)
{
    if (!animator.running)
        return;
    if (!animator.startMs)
        animator.startMs = nowMs;
    const double linear = (nowMs - *animator.startMs) / ViewAnimation::DurationMs;
    const float progress = ViewAnimation::EaseOut(static_cast<float>(linear));
    const auto& a = animator.from;
    const auto& b = animator.to;
    highlight = { a.getX() + (b.getX() - a.getX()) * progress, a.getY() + (b.getY() - a.getY()) * progress,
                  a.getWidth() + (b.getWidth() - a.getWidth()) * progress,
                  a.getHeight() + (b.getHeight() - a.getHeight()) * progress };
    if (linear >= 1.0)
        animator.running = false;
    repaint();
}

void PZToggleSwitch::paint(juce::Graphics& g)
{
    const juce::Rectangle<float> track(0.0f, 0.0f, static_cast<float>(TrackWidth()), static_cast<float>(TrackHeight()));
    const bool toggle = IsToggleLayout();
    auto* lookAndFeel = dynamic_cast<Presentation::LookAndFeel*>(&getLookAndFeel());
    if (lookAndFeel == nullptr)
    {
        // Outside the themed look and feel: a plain track and knob.
        g.setColour(findColour(juce::TextButton::buttonColourId));
        g.fillRoundedRectangle(track, 4.0f);
        g.setColour(findColour(juce::TextButton::buttonOnColourId));
        g.fillRoundedRectangle(highlight, 3.0f);
        return;
    }

    const auto& dpi = Utils::IDpi::GetDefault();
    const int32_t bits = Presentation::GetInteractionBits(*this);
    const int32_t state = bits | (toggle && GetPosition() >= 0.5f ? 2 : 1);
    const auto trackStyleId = GetStyleId(*this).value_or(1020);
    lookAndFeel->DrawStyledBox(g, dpi, nullptr, {}, track, lookAndFeel->GetStyle(trackStyleId, state), state);

    const auto itemStyle = [this](const PZToggleSwitchItem& item) {
        return GetStyleId(item).value_or(itemStyleId);
    };
    if (!toggle)
        for (auto& item : items)
            if (item.get() != selected)
            {
                const int32_t itemState = Presentation::GetInteractionBits(*item) | 1;
                lookAndFeel->DrawStyledBox(g, dpi, item->GetImage(), item->GetText(), item->getBoundsInParent().toFloat(),
                                           lookAndFeel->GetStyle(itemStyle(*item), itemState), itemState);
            }

    if (selected == nullptr)
        return;
    const int32_t selectedState = Presentation::GetInteractionBits(*selected) | 2;
    const auto& selectedStyle = lookAndFeel->GetStyle(itemStyle(*selected), selectedState);
    if (toggle)
    {
        auto& first = *items.front();
        lookAndFeel->DrawStyledBox(g, dpi, first.GetImage(), first.GetText(), highlight, selectedStyle, selectedState);
        return;
    }
    lookAndFeel->DrawStyledBox(g, dpi, nullptr, {}, highlight, selectedStyle, selectedState);
    // The content goes over the sliding box without a second background.
    auto contentStyle = selectedStyle;
    contentStyle.backgroundColour.reset();
    contentStyle.borderColour.reset();
    contentStyle.borderWidths.reset();
    lookAndFeel->DrawStyledBox(g, dpi, selected->GetImage(), selected->GetText(),
                               selected->getBoundsInParent().toFloat(), contentStyle, selectedState);
}
} // namespace pz::View::Components
