#include "PryxShared/View/Components/UIFormField.h"

#include "PryxShared/View/Components/ComponentProperties.h"

#include <algorithm>
#include <cmath>

namespace pz::View::Components
{
namespace
{
constexpr int rowButtonStyle = 503;

constexpr char pencilSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="17" height="16" viewBox="0 0 17 16">)"
                             R"(<path fill="#000000" d="M12.2 1.2l3.1 3.1-9.6 9.6-3.9 0.8 0.8-3.9z)"
                             R"(M11 4.5l-7.4 7.4 1 1 7.4-7.4z"/></svg>)";

std::function<void(const juce::File&)>& Revealer()
{
    static std::function<void(const juce::File&)> revealer;
    return revealer;
}

bool IsRevealable(const juce::String& path)
{
    if (path.isEmpty())
        return false;
    const juce::File file(path);
    return file.exists() && !file.isDirectory();
}
} // namespace

void FormLayout::LayOutRow(juce::Component& caption, bool hasCaptionText, juce::Component& field, int width,
                           int height, int layoutMode)
{
    if (layoutMode == 1)
    {
        caption.setBounds(0, 0, width, CaptionHeight);
        field.setBounds(0, caption.getBottom() + StackedGap, width, field.getHeight());
        return;
    }
    // Products in single precision, as the rows have always been measured.
    const int captionLimit = std::min(MaxCaptionWidth, juce::roundToInt(static_cast<float>(width) * 0.33f));
    const int fieldWidth = std::max(MinFieldWidth, juce::roundToInt(static_cast<float>(width) * 0.66f));
    const int w = std::max(width, 0);
    const int h = std::max(height, 0);
    int x0 = 0;
    int space = w;
    if (hasCaptionText)
    {
        const int captionWidth = std::min(w, captionLimit);
        caption.setBounds(0, 0, captionWidth, CaptionHeight);
        const int gap = std::min(CaptionGap, w - captionWidth);
        x0 = captionWidth + gap;
        space = w - captionWidth - gap;
    }
    const int fw = std::min(space, fieldWidth);
    field.setBounds(x0 + space - fw, 0, fw, h);
}

UIFormWithTextEditor::UIFormWithTextEditor(const juce::String& captionText)
    : UIFormFieldT<juce::TextEditor>(captionText, juce::String())
{
}

juce::String UIFormWithTextEditor::onInit()
{
    field.setTextToShowWhenEmpty(caption.getText(), juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x99)));
    return UIFormFieldT<juce::TextEditor>::onInit();
}

UIFormWithComboBox::UIFormWithComboBox(const juce::String& captionText) : UIFormFieldT<ComboBox>(captionText) {}

UIFormWithTags::UIFormWithTags(const juce::String& captionText, std::shared_ptr<Media::PryxTagCollection> collection,
                               void* owner, unsigned flags)
    : UIFormFieldT<PryxTagCollectionView>(captionText, std::move(collection), owner, flags,
                                          PryxTagCollectionView::SelectedFirst)
{
}

UIFormWithPathButton::UIFormWithPathButton(const juce::String& captionText, const juce::String& filePath)
    : UIFormFieldT<juce::Component>(captionText), path(filePath), pathLabel({}, 0)
{
    revealButton.SetStyleValue(rowButtonStyle);
    revealButton.SetIconKind(Button::IconFolder);
}

void UIFormWithPathButton::SetRevealer(std::function<void(const juce::File&)> revealer)
{
    Revealer() = std::move(revealer);
}

juce::String UIFormWithPathButton::onInit()
{
    auto error = UIFormFieldT<juce::Component>::onInit();
    // The label spans the row; right-aligned, the file name sits in the field, beside its button.
    pathLabel.setJustificationType(juce::Justification::centredRight);
    // Paths from project files may come from Windows.
    const int lastBackslash = path.lastIndexOfChar('\\');
    pathLabel.setText(lastBackslash < 0 ? path : path.substring(lastBackslash + 1), juce::dontSendNotification);
    revealButton.setTooltip("Open File Location");
    revealButton.onClick = [this] {
        // The file may have gone since the row was made.
        if (!IsRevealable(path))
            return;
        if (Revealer())
            Revealer()(juce::File(path));
        else
            juce::File(path).revealToUser();
    };
    addAndMakeVisible(pathLabel);
    addAndMakeVisible(revealButton);
    revealButton.setEnabled(IsRevealable(path));
    return error;
}

void UIFormWithPathButton::resized()
{
    UIFormFieldT<juce::Component>::resized();
    const int w = getWidth();
    const int h = getHeight();
    const int bw = std::min(w, 24);
    revealButton.setBounds(w - bw + 2, 2, std::max(0, bw - 4), std::max(0, h - 4));
    pathLabel.setBounds(0, 0, (w - bw) - std::min(w - bw, 4), h);
}

UIFormWithImage::HoverListener::HoverListener(UIFormWithImage& owner)
    : Utils::MouseListener(owner, false), row(owner)
{
}

void UIFormWithImage::HoverListener::MouseEntered() { row.editButton.setVisible(true); }
void UIFormWithImage::HoverListener::MouseExited() { row.editButton.setVisible(false); }

UIFormWithImage::UIFormWithImage(const juce::String& captionText) : UIFormFieldT<DrawableImage>(captionText)
{
    editButton.SetStyleValue(rowButtonStyle);
    editButton.SetSvgImage(pencilSvg, sizeof(pencilSvg) - 1);
    hoverListener = std::make_unique<HoverListener>(*this);
}

UIFormWithImage::~UIFormWithImage() { hoverListener.reset(); }

juce::String UIFormWithImage::onInit()
{
    auto error = UIFormFieldT<DrawableImage>::onInit();
    editButton.onClick = [this] { ShowImagePicker(); };
    addChildComponent(editButton);
    field.SetCornerRadius(6.0f);
    field.SetPlacement(juce::RectanglePlacement::fillDestination);
    return error;
}

void UIFormWithImage::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    editButton.setBounds(w - std::min(w, 24), h - std::min(h, 24), std::min(w, 24), std::min(h, 24));
    UIFormFieldT<DrawableImage>::resized();
}

std::unique_ptr<DrawableImage> CreateDrawableImageFrom(std::unique_ptr<juce::Drawable> drawable)
{
    return std::make_unique<DrawableImage>(std::move(drawable));
}
} // namespace pz::View::Components
