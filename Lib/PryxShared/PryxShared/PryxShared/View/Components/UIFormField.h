#pragma once

// Form rows: a caption and one field side by side (or stacked), and the small row kinds built on
// them: text editor with the caption as placeholder, combo box, tag view, file path with a reveal
// button, and picture with an edit button. Message thread only.
#include "PryxShared/View/Components/Button.h"
#include "PryxShared/View/Components/ComboBox.h"
#include "PryxShared/View/Components/DrawableImage.h"
#include "PryxShared/View/Components/Label.h"
#include "PryxShared/View/Components/PryxComponent.h"
#include "PryxShared/View/Components/PryxTagCollectionView.h"
#include "PryxShared/View/Utils/MouseListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>

namespace pz::View::Components
{
namespace FormLayout
{
constexpr int CaptionHeight = 24;
constexpr int StackedGap = 3;
constexpr int CaptionGap = 12;
constexpr int MaxCaptionWidth = 100;
constexpr int MinFieldWidth = 192;

// Places the caption and the field of one row of the given size.
void LayOutRow(juce::Component& caption, bool hasCaptionText, juce::Component& field, int width, int height,
               int layoutMode);
} // namespace FormLayout

template <typename T>
class UIFormFieldT : public PryxComponentT<juce::Component>
{
public:
    enum LayoutMode
    {
        SideBySide = 0,
        Stacked = 1,
    };

    template <typename... FieldArgs>
    explicit UIFormFieldT(const juce::String& captionText, FieldArgs&&... fieldArgs)
        : caption(captionText, 9), field(std::forward<FieldArgs>(fieldArgs)...)
    {
    }

    juce::String onInit() override
    {
        addAndMakeVisible(caption);
        addAndMakeVisible(field);
        setInterceptsMouseClicks(true, true);
        return {};
    }

    void resized() override
    {
        FormLayout::LayOutRow(caption, caption.getText().isNotEmpty(), field, getWidth(), getHeight(), layoutMode);
    }

    void SetLayoutMode(int mode)
    {
        layoutMode = mode;
        resized();
    }
    int GetLayoutMode() const noexcept { return layoutMode; }
    Label& GetCaption() noexcept { return caption; }
    T& GetField() noexcept { return field; }

protected:
    Label caption;
    T field;
    int layoutMode = SideBySide;
};

class UIFormWithTextEditor : public UIFormFieldT<juce::TextEditor>
{
public:
    explicit UIFormWithTextEditor(const juce::String& captionText);
    juce::String onInit() override;
};

class UIFormWithComboBox : public UIFormFieldT<ComboBox>
{
public:
    explicit UIFormWithComboBox(const juce::String& captionText);
};

class UIFormWithTags : public UIFormFieldT<PryxTagCollectionView>
{
public:
    // The tag view shows selected tags first.
    UIFormWithTags(const juce::String& captionText, std::shared_ptr<Media::PryxTagCollection> collection, void* owner,
                   unsigned flags);
};

class UIFormWithPathButton : public UIFormFieldT<juce::Component>
{
public:
    UIFormWithPathButton(const juce::String& captionText, const juce::String& path);

    juce::String onInit() override;
    void resized() override;

    const juce::String& GetPath() const noexcept { return path; }
    Label& GetPathLabel() noexcept { return pathLabel; }
    Button& GetRevealButton() noexcept { return revealButton; }

    // Replaces how the file is shown in the file manager (tests).
    static void SetRevealer(std::function<void(const juce::File&)> revealer);

private:
    juce::String path;
    Label pathLabel;
    Button revealButton { juce::String() };
};

class UIFormWithImage : public UIFormFieldT<DrawableImage>
{
public:
    explicit UIFormWithImage(const juce::String& captionText);
    ~UIFormWithImage() override;

    // Called when the edit button is clicked; rows that pick pictures override it.
    virtual void ShowImagePicker() {}

    juce::String onInit() override;
    void resized() override;

    Button& GetEditButton() noexcept { return editButton; }
    DrawableImage& GetImage() noexcept { return field; }

private:
    class HoverListener : public Utils::MouseListener
    {
    public:
        explicit HoverListener(UIFormWithImage& row);

    private:
        void MouseEntered() override;
        void MouseExited() override;
        UIFormWithImage& row;
    };

    Button editButton;
    std::unique_ptr<HoverListener> hoverListener;
};

// A drawable image that owns the drawable, with no inset, radius or placement.
std::unique_ptr<DrawableImage> CreateDrawableImageFrom(std::unique_ptr<juce::Drawable> drawable);
} // namespace pz::View::Components
