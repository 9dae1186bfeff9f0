#pragma once

// The search field of filtered lists: a rounded box with a magnifier, a one-line editor showing
// "Search" while empty and a clear button while there is text. Owners follow it through its
// broadcast and filter their entries with Matches. Message thread, except Matches and the text
// getters, which any thread may call.
#include "PryxShared/Utils/Broadcaster.h"
#include "PryxShared/View/Components/Button.h"
#include "PryxShared/View/Components/DrawableImage.h"
#include "PryxShared/View/Components/PryxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace pz::View::Components
{
// Payloads are juce::String texts except for the arrow keys, which carry an empty std::any.
enum class ESearchBarNotificationHint : int32_t
{
    Cleared = 1,
    TextChanged = 3,
    ReturnPressed = 4,
    EscapePressed = 5,
    FocusLost = 6,
    DownKey = 7,
    UpKey = 8,
};

class PryxSearchBar : public PryxComponentT<juce::Component>,
                      public juce::TextEditor::Listener,
                      public juce::Button::Listener,
                      public pz::Utils::Broadcaster<ESearchBarNotificationHint>
{
public:
    // The arrow keys pass through to the bar, which turns them into list navigation.
    class PryxSearchBarTextEditor : public juce::TextEditor
    {
    public:
        PryxSearchBarTextEditor() : juce::TextEditor({}, 0) {}
        bool keyPressed(const juce::KeyPress& key) override;
    };

    enum ColourIds
    {
        boxColourId = 0x30000400,
        barColourId = 0x30000503,
    };

    explicit PryxSearchBar(bool focusOnShow);
    ~PryxSearchBar() override;

    virtual void UpdateColours();
    void SetPlaceholder(const juce::String& text);
    juce::String GetPlaceholder() const;
    // Into the editor with its change message.
    void SetSearchText(const juce::String& text);
    // Into the editor quietly; an empty text clears without notification.
    void SetText(const juce::String& text);
    void Clear(bool notify);
    juce::String GetSearchText() const;
    // True for every text while the search is empty (after normalising), else whether the text
    // contains it, both normalised and compared without case.
    bool Matches(const juce::String& text) const;
    bool Matches(std::string_view utf8) const;

    // Only the ASCII letters and digits, in order.
    static std::string Normalise(std::string_view utf8);

    PryxSearchBarTextEditor& GetEditor() noexcept { return editor; }
    Button& GetClearButton() noexcept { return clearButton; }
    DrawableImage& GetIcon() noexcept { return icon; }
    juce::Colour GetColour() const noexcept { return colour; }

    juce::String onInit() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;

    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;
    void buttonClicked(juce::Button*) override;

private:
    struct SearchTexts
    {
        juce::String text;
        // Normalised and case-folded, ready for Matches.
        std::string folded;
    };

    void StoreSearchText(const juce::String& text);
    void FocusEditorIfWanted();
    void ShowPlaceholder(juce::Colour placeholderColour);

    DrawableImage icon;
    PryxSearchBarTextEditor editor;
    Button clearButton { juce::String() };
    juce::Colour colour { 0xffff0000 };
    std::atomic<std::shared_ptr<const SearchTexts>> searchTexts;
    std::atomic<std::shared_ptr<const juce::String>> placeholder;
    bool focusOnShow;
    bool initialised = false;
};
} // namespace pz::View::Components
