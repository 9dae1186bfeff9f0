#include "PryxShared/View/Components/PryxSearchBar.h"

#include <cstring>

namespace pz::View::Components
{
namespace
{
const char magnifierIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M6.5 2a4.5 4.5 0 1 1 0 9a4.5 4.5 0 1 1 0-9zm0 1.2a3.3 3.3 0 1 0 0 6.6a3.3 3.3 0 1 0 0-6.6zM9.6 10.4l0.8-0.8 3.8 3.8-0.8 0.8z" fill="#000000"/></svg>)";

bool IsAsciiAlphanumeric(unsigned char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Fold(unsigned char c) noexcept
{
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// UTF-8 continuation and lead bytes are all above 0x7f, so a byte walk drops other scripts whole.
template <typename Out>
void NormaliseInto(std::string_view utf8, bool fold, Out&& out)
{
    for (const char ch : utf8)
    {
        const auto c = static_cast<unsigned char>(ch);
        if (IsAsciiAlphanumeric(c))
            out(fold ? Fold(c) : static_cast<char>(c));
    }
}
} // namespace

bool PryxSearchBar::PryxSearchBarTextEditor::keyPressed(const juce::KeyPress& key)
{
    if (key.isKeyCode(juce::KeyPress::upKey) || key.isKeyCode(juce::KeyPress::downKey))
        return false;
    return juce::TextEditor::keyPressed(key);
}

PryxSearchBar::PryxSearchBar(bool shouldFocusOnShow)
    : searchTexts(std::make_shared<const SearchTexts>()),
      placeholder(std::make_shared<const juce::String>(Button::GetStandardWord(12))), focusOnShow(shouldFocusOnShow)
{
    clearButton.cornerRadius = 12.0f;
}

PryxSearchBar::~PryxSearchBar()
{
    editor.removeListener(this);
    clearButton.removeListener(this);
}

std::string PryxSearchBar::Normalise(std::string_view utf8)
{
    std::string result;
    result.reserve(utf8.size());
    NormaliseInto(utf8, false, [&result](char c) { result.push_back(c); });
    return result;
}

juce::String PryxSearchBar::onInit()
{
    editor.setTabKeyUsedAsCharacter(false);
    editor.setEscapeAndReturnKeysConsumed(false);
    editor.addListener(this);
    editor.applyFontToAllText(juce::Font(12.0f, juce::Font::plain));
    addAndMakeVisible(editor);
    icon.SetImage(magnifierIcon, std::strlen(magnifierIcon));
    addAndMakeVisible(icon);
    clearButton.SetIconKind(Button::IconCross);
    addChildComponent(clearButton);
    clearButton.addListener(this);
    initialised = true;
    UpdateColours();
    resized();
    return {};
}

void PryxSearchBar::UpdateColours()
{
    const auto& lookAndFeel = getLookAndFeel();
    colour = lookAndFeel.isColourSpecified(barColourId) ? lookAndFeel.findColour(barColourId) : juce::Colour(0xffff0000);
    icon.SetFillColour(colour);
    clearButton.setColour(Button::backgroundOnColourId, colour);
    editor.setColour(juce::TextEditor::textColourId, colour);
    ShowPlaceholder(colour.withAlpha(static_cast<juce::uint8>(0xcc)));
    editor.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    repaint();
}

void PryxSearchBar::ShowPlaceholder(juce::Colour placeholderColour)
{
    editor.setTextToShowWhenEmpty(*placeholder.load(), placeholderColour);
}

void PryxSearchBar::SetPlaceholder(const juce::String& text)
{
    placeholder.store(std::make_shared<const juce::String>(text));
    ShowPlaceholder(juce::Colour(0x99ffffff));
}

juce::String PryxSearchBar::GetPlaceholder() const
{
    return *placeholder.load();
}

void PryxSearchBar::StoreSearchText(const juce::String& text)
{
    auto texts = std::make_shared<SearchTexts>();
    texts->text = text;
    const auto* utf8 = text.toRawUTF8();
    NormaliseInto(std::string_view(utf8, std::strlen(utf8)), true,
                  [&folded = texts->folded](char c) { folded.push_back(c); });
    searchTexts.store(std::move(texts));
}

juce::String PryxSearchBar::GetSearchText() const
{
    return searchTexts.load()->text;
}

void PryxSearchBar::SetSearchText(const juce::String& text)
{
    StoreSearchText(text);
    editor.setText(text, juce::sendNotification);
}

void PryxSearchBar::SetText(const juce::String& text)
{
    if (text.isEmpty())
    {
        Clear(false);
        return;
    }
    editor.setText(text, juce::dontSendNotification);
    StoreSearchText(text);
    clearButton.setVisible(initialised);
}

void PryxSearchBar::Clear(bool notify)
{
    StoreSearchText({});
    editor.clear(); // also drops the undo history
    editor.repaint();
    clearButton.setVisible(false);
    if (notify)
        Broadcast(ESearchBarNotificationHint::Cleared);
}

bool PryxSearchBar::Matches(const juce::String& text) const
{
    const auto* utf8 = text.toRawUTF8();
    return Matches(std::string_view(utf8, std::strlen(utf8)));
}

bool PryxSearchBar::Matches(std::string_view utf8) const
{
    const auto texts = searchTexts.load();
    const std::string_view needle = texts->folded;
    if (needle.empty())
        return true;
    // Most list entries are short: fold them on the stack.
    char local[256];
    std::string longer;
    size_t length = 0;
    const bool fitsLocally = utf8.size() <= sizeof(local);
    if (!fitsLocally)
        longer.reserve(utf8.size());
    NormaliseInto(utf8, true, [&](char c) {
        if (fitsLocally)
            local[length++] = c;
        else
            longer.push_back(c);
    });
    const std::string_view haystack = fitsLocally ? std::string_view(local, length) : std::string_view(longer);
    return haystack.find(needle) != std::string_view::npos;
}

void PryxSearchBar::paint(juce::Graphics& g)
{
    g.setColour(findColour(boxColourId));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 4.0f);
}

void PryxSearchBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int innerWidth = w >= 5 ? w - 4 : 0;
    const int innerHeight = h >= 5 ? h - 4 : 0;
    const int gap = juce::jmin(innerWidth, 4);
    const int centring = (innerHeight - 16) / 2;
    const int iconWidth = juce::jmax(juce::jmin(innerWidth - gap, 16), 0);
    const int itemHeight = juce::jmax(innerHeight - 2 * centring, 0);
    icon.setBounds(gap + 2, centring + 2, iconWidth, itemHeight);
    const int rest = innerWidth - gap - iconWidth;
    const int buttonWidth = rest >= 0 ? juce::jmin(rest, 16) : 0;
    const int x0 = gap + 2 + iconWidth;
    clearButton.setBounds(x0 + rest - buttonWidth, centring + 2, buttonWidth, itemHeight);
    editor.setBounds(x0, 2, rest - buttonWidth, innerHeight);
}

bool PryxSearchBar::keyPressed(const juce::KeyPress& key)
{
    if (key.isKeyCode(juce::KeyPress::downKey))
    {
        Broadcast(ESearchBarNotificationHint::DownKey);
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::upKey))
    {
        Broadcast(ESearchBarNotificationHint::UpKey);
        return true;
    }
    if (editor.keyPressed(key))
        return true;
    if (key.isKeyCode(juce::KeyPress::escapeKey) && GetSearchText().isNotEmpty())
    {
        Clear(true);
        focusOnShow = true;
        return true;
    }
    return false;
}

bool PryxSearchBar::keyStateChanged(bool)
{
    return true;
}

void PryxSearchBar::visibilityChanged()
{
    PryxComponentT::visibilityChanged();
    FocusEditorIfWanted();
}

void PryxSearchBar::parentHierarchyChanged()
{
    PryxComponentT::parentHierarchyChanged();
    FocusEditorIfWanted();
}

void PryxSearchBar::FocusEditorIfWanted()
{
    if (focusOnShow && editor.isShowing())
        editor.grabKeyboardFocus();
}

void PryxSearchBar::lookAndFeelChanged()
{
    PryxComponentT::lookAndFeelChanged();
    UpdateColours();
}

void PryxSearchBar::textEditorTextChanged(juce::TextEditor&)
{
    const auto text = editor.getText();
    clearButton.setVisible(text.isNotEmpty());
    if (text == GetSearchText())
        return;
    StoreSearchText(text);
    Broadcast(ESearchBarNotificationHint::TextChanged, text);
}

void PryxSearchBar::textEditorReturnKeyPressed(juce::TextEditor&)
{
    Broadcast(ESearchBarNotificationHint::ReturnPressed, editor.getText());
}

void PryxSearchBar::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    Broadcast(ESearchBarNotificationHint::EscapePressed, editor.getText());
}

void PryxSearchBar::textEditorFocusLost(juce::TextEditor&)
{
    Broadcast(ESearchBarNotificationHint::FocusLost, editor.isEmpty() ? juce::String() : editor.getText());
}

void PryxSearchBar::buttonClicked(juce::Button* button)
{
    if (button != &clearButton)
        return;
    Clear(true);
    focusOnShow = true;
}
} // namespace pz::View::Components
