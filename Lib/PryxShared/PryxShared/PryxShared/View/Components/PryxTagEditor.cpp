#include "PryxShared/View/Components/PryxTagEditor.h"

namespace pz::View::Components
{
namespace
{
void ShowInvalidName(const juce::String& message)
{
    juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                     .withIconType(juce::MessageBoxIconType::WarningIcon)
                                     .withTitle("Invalid Tag Name")
                                     .withMessage(message)
                                     .withButton("OK"),
                                 nullptr);
}
} // namespace

PryxTagEditor::PryxTagEditor(std::shared_ptr<Media::PryxTagCollection> tagCollection, const juce::Uuid& id,
                             juce::Component* ownerComponent, Completion completion)
    : onDone(std::move(completion)), collection(std::move(tagCollection)), tagId(id), owner(ownerComponent)
{
    const bool isNew = tagId.isNull();
    okButton.setButtonText(isNew ? "Add" : "Apply");
    okButton.setTooltip(isNew ? "Add Tag" : "Apply Changes");
    nameEditor.setInputRestrictions(MaxNameLength, AllowedNameCharacters);
    auto colour = juce::Colour(Media::PryxTagCollection::DefaultColour);
    if (!isNew)
        if (const auto tag = collection->FindTagById(tagId))
        {
            nameEditor.setText(tag->label, false);
            colour = juce::Colour(tag->color);
        }
    colourSelector.setCurrentColour(colour, juce::dontSendNotification);
    okButton.addListener(this);
    cancelButton.addListener(this);
    addAndMakeVisible(nameEditor);
    addAndMakeVisible(colourSelector);
    addAndMakeVisible(okButton);
    addAndMakeVisible(cancelButton);
    setSize(210, 260);
}

PryxTagEditor::~PryxTagEditor()
{
    onDone = nullptr;
}

void PryxTagEditor::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().isColourSpecified(juce::ResizableWindow::backgroundColourId)
                  ? findColour(juce::ResizableWindow::backgroundColourId)
                  : juce::Colours::red);
}

void PryxTagEditor::resized()
{
    nameEditor.setBounds(5, 5, 200, 20);
    colourSelector.setBounds(5, nameEditor.getBottom() + 5, 200, 200);
    okButton.setBounds(5, colourSelector.getBottom() + 5, 95, 20);
    cancelButton.setBounds(okButton.getRight() + 10, okButton.getY(), 95, 20);
}

void PryxTagEditor::buttonClicked(juce::Button* button)
{
    if (button == &cancelButton)
        Close(0);
    else if (button == &okButton)
        tagId.isNull() ? AddNewTag() : ApplyChanges();
}

void PryxTagEditor::AddNewTag()
{
    const auto name = nameEditor.getText();
    if (name.isEmpty())
        return ShowInvalidName("Tag Name cannot be empty");
    if (!collection->IsTagLabelFree(name))
        return ShowInvalidName("Tag Name '" + name + "' is already used");

    Media::PryxTagCollection::Tag tag;
    tag.label = name;
    tag.color = colourSelector.getCurrentColour().getARGB();
    bool added = false;
    juce::Uuid id;
    {
        std::lock_guard guard(collection->GetLock());
        added = collection->AddTagInternal(std::make_unique<Media::PryxTagCollection::Tag>(tag)).wasOk();
        if (added)
        {
            collection->WriteToFile();
            id = tag.id;
        }
        else
            id = collection->GetTagIdByLabel(name);
    }
    if (added)
        collection->Broadcast(Media::ETagCollectionNotificationHint::TagAdded, id);
    // The dialog may go with this editor; keep what is needed first.
    const auto done = onDone;
    if (done && !id.isNull())
        done(id);
    Close(DoneResult);
}

void PryxTagEditor::ApplyChanges()
{
    collection->RenameTag(tagId, nameEditor.getText());
    collection->SetTagColor(tagId, colourSelector.getCurrentColour().getARGB());
    Close(DoneResult);
}

void PryxTagEditor::Close(int result)
{
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState(result);
}
} // namespace pz::View::Components
