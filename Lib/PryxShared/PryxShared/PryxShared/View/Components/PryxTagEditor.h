#pragma once

// The form of the "Add Tag" and "Edit Tag" dialogs: a name and a colour. Adding checks the name;
// the dialog closes with 123456 when the tag was stored and with 0 on Cancel. Message thread only.
#include "PryxShared/Media/PryxTagCollection.h"
#include "PryxShared/View/Components/PryxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

namespace pz::View::Components
{
class PryxTagEditor : public PryxComponentT<juce::Component>, public juce::Button::Listener
{
public:
    using Completion = std::function<void(const juce::Uuid& id)>;

    // Characters a tag name may hold; the digit 0 and blanks are not among them.
    static constexpr const char* AllowedNameCharacters =
        "abcdefghijklmnopqrstuvwxyz-ABCDEFGHIJKLMNOPQRSTUVWXYZ_123456789!@#$%&*()+=[]{}:;<>,.?";
    static constexpr int MaxNameLength = 32;
    static constexpr int DoneResult = 123456;

    // A null tag id makes a new tag.
    PryxTagEditor(std::shared_ptr<Media::PryxTagCollection> collection, const juce::Uuid& tagId,
                  juce::Component* owner, Completion onDone);
    ~PryxTagEditor() override;

    juce::TextEditor& GetNameEditor() noexcept { return nameEditor; }
    juce::ColourSelector& GetColourSelector() noexcept { return colourSelector; }
    juce::TextButton& GetOkButton() noexcept { return okButton; }
    juce::TextButton& GetCancelButton() noexcept { return cancelButton; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

private:
    void AddNewTag();
    void ApplyChanges();
    void Close(int result);

    Completion onDone;
    std::shared_ptr<Media::PryxTagCollection> collection;
    juce::Uuid tagId;
    juce::Component* owner = nullptr;
    juce::TextEditor nameEditor { "Name" };
    juce::ColourSelector colourSelector { juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders
                                          | juce::ColourSelector::showColourspace | juce::ColourSelector::showAlphaChannel };
    juce::TextButton okButton;
    juce::TextButton cancelButton { "Cancel", "Cancel" };
};
} // namespace pz::View::Components
