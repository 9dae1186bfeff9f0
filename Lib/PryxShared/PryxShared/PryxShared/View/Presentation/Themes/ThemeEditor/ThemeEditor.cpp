#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeEditor.h"

#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Components/Dialog.h"
#include "PryxShared/View/Presentation/ResolveColour.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeEditorContent.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItem.h"
#include "PryxShared/View/UserPrompts.h"

namespace pz::View::Presentation::Themes::ThemeEditor
{
namespace
{
const juce::String editorTitle("Quarlon Theme Editor");
const juce::String themePattern("*.QMTheme");

struct FixedColour
{
    int id;
    uint32_t argb;
};

// The editor's chrome: fixed greys over the dark scheme, whatever theme is being edited.
constexpr FixedColour editorColours[] = {
    { 0x01000102, 0xFFBDBDBD }, // text button text
    { 0x01000700, 0xFF3C3C3E }, // popup menu background
    { 0x01000600, 0xFFBDBDBD }, // popup menu text
    { 0x01000900, 0xFF585859 }, // popup menu highlighted background
    { 0x01000800, 0xFFBDBDBD }, // popup menu highlighted text
    { 0x01007000, 0xFF292929 }, // colour selector background
    { 0x01007001, 0xFFBDBDBD }, // colour selector label text
    { 0x30000501, 0xFF292929 },
    { 3, 0xFF1E1E1E },          // colour scheme outline
    { 0x01000281, 0xFFBDBDBD }, // label text
    { 0x01000284, 0xFFBDBDBD }, // label text while editing
    { 0x01001700, 0xFFBDBDBD }, // slider text box outline
    { 0x01001400, 0xFFBDBDBD }, // slider text box text
    { 2013, 0xFF292929 },
    { 0x01000400, 0xFF4E4E4E }, // scroll bar thumb
    { 0x30000603, 0xFFC3C3C3 }, // button text while on
    { 0x30000602, 0xFFC3C3C3 }, // button text while off
    { 0x30000101, 0xFFE9863A }, // label style 12
};
constexpr int outlineColourId = 3;
constexpr int menuBarBackgroundId = 4077;
constexpr int menuBarItemBackgroundId = 4078;
const juce::Colour editorBackground(0xFF1E1E1E);
} // namespace

juce::StringArray ThemeEditor::MenuBarModel::getMenuBarNames() { return { "File", "Edit", "Options" }; }

juce::PopupMenu ThemeEditor::MenuBarModel::getMenuForIndex(int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    auto* editor = &owner;
    const auto add = [&menu](const juce::String& text, bool enabled, bool ticked, std::function<void()> action) {
        juce::PopupMenu::Item item(text);
        item.setEnabled(enabled).setTicked(ticked).setAction(std::move(action));
        menu.addItem(std::move(item));
    };
    // Actions run after the menu has gone; the editor may have been closed by then.
    juce::Component::SafePointer<juce::Component> safe(editor);
    const auto guarded = [safe, editor](auto function) {
        return [safe, editor, function] {
            if (safe != nullptr)
                function(*editor);
        };
    };

    switch (topLevelMenuIndex)
    {
        case 0:
            add("New", true, false, guarded([](ThemeEditor& e) { e.New(); }));
            add("Open...", true, false, guarded([](ThemeEditor& e) { e.Open(); }));
            add("Save", true, false, guarded([](ThemeEditor& e) { e.Save(); }));
            add("Save As...", true, false, guarded([](ThemeEditor& e) { e.SaveAs(); }));
            menu.addSeparator();
            add("Revert", owner.IsDirty(), false, guarded([](ThemeEditor& e) { e.Revert(); }));
            menu.addSeparator();
            add("Exit", true, false, guarded([](ThemeEditor& e) { e.CloseWindow(); }));
            break;
        case 1:
        {
            auto& undo = owner.undoManager;
            add("Undo", undo.canUndo(), false, guarded([](ThemeEditor& e) {
                    e.undoManager.undo();
                    e.ApplyChanges();
                }));
            add("Redo", undo.canRedo(), false, guarded([](ThemeEditor& e) {
                    e.undoManager.redo();
                    e.ApplyChanges();
                }));
            break;
        }
        case 2:
        {
            auto& settings = owner.GetColorScheme().GetSettings();
            add("Show Button Backgrounds", true, settings.GetShowButtonBackgrounds(), guarded([](ThemeEditor& e) {
                    auto& s = e.GetColorScheme().GetSettings();
                    s.SetShowButtonBackgrounds(!s.GetShowButtonBackgrounds());
                    e.ApplyChanges();
                }));
            add("Show Fader Track Fill", true, settings.GetShowFaderTrackFill(), guarded([](ThemeEditor& e) {
                    auto& s = e.GetColorScheme().GetSettings();
                    s.SetShowFaderTrackFill(!s.GetShowFaderTrackFill());
                    e.ApplyChanges();
                }));
            break;
        }
        default:
            break;
    }
    return menu;
}

ThemeEditor::ThemeEditor()
{
    IThemeEditor::SetCurrent(this);
    SetSizeLimits(*this, { 600, 320, 1000, 1000 });
    setSize(juce::jlimit(600, 1000, getWidth()), juce::jlimit(320, 1000, getHeight()));
    setOpaque(true);
    ApplyOwnColours();
    if (&getLookAndFeel() != &ownLookAndFeel)
        setLookAndFeel(&ownLookAndFeel);
    sendLookAndFeelChange();

    menuBarModel = std::make_unique<MenuBarModel>(*this);
    menuBar.setModel(menuBarModel.get());
    addAndMakeVisible(menuBar);
    // The bar's empty part in the colour of its items: the editor's chrome has no theme row for it.
    menuBar.setColour(menuBarBackgroundId, ResolveColour(&menuBar, menuBarItemBackgroundId));
    content = std::make_unique<ThemeEditorContent>();
    addAndMakeVisible(*content);
}

ThemeEditor::~ThemeEditor()
{
    StopListening(&GetColorScheme());
    // Children must not keep drawing with the look and feel that goes with this editor.
    setLookAndFeel(nullptr);
    if (IThemeEditor::GetCurrent() == this)
        IThemeEditor::SetCurrent(nullptr);
    menuBar.setModel(nullptr);
    undoManager.clearUndoHistory();
    content.reset();
}

void ThemeEditor::ApplyOwnColours()
{
    ownLookAndFeel.SetDefaultColourScheme();
    for (const auto& colour : editorColours)
        ownLookAndFeel.setColour(colour.id, juce::Colour(colour.argb));
    auto scheme = ownLookAndFeel.getCurrentColourScheme();
    scheme.setUIColour(juce::LookAndFeel_V4::ColourScheme::outline, juce::Colour(editorColours[8].argb));
    ownLookAndFeel.setColourScheme(scheme);
    // setColourScheme re-derives the framework colours; the fixed ones stay on top.
    for (const auto& colour : editorColours)
        ownLookAndFeel.setColour(colour.id, juce::Colour(colour.argb));
    static_assert(editorColours[8].id == outlineColourId);
}

void ThemeEditor::Show(void* nativeParent)
{
    auto editor = std::make_shared<ThemeEditor>();
    editor->setSize(650, 700);
    pz::View::Dialog::ShowAsync(pz::View::DialogParent::FromNativeWindow(nativeParent), editorTitle, editor, true,
                                nullptr, nullptr);
}

ThemeEditor* ThemeEditor::GetCurrent() { return dynamic_cast<ThemeEditor*>(IThemeEditor::GetCurrent()); }

ColorScheme& ThemeEditor::GetColorScheme() { return ColorScheme::GetInstance(); }
RootThemeItem* ThemeEditor::GetRootItem() { return dynamic_cast<RootThemeItem*>(&ColorScheme::GetRootItem()); }

std::string ThemeEditor::GetItemPath(const ThemeItem& item) { return ThemeItem::GetPath(item); }

void ThemeEditor::ResetItem(ThemeItem& item)
{
    if (item.Reset())
        ApplyChanges();
}

juce::LookAndFeel& ThemeEditor::GetEditorLookAndFeel() { return getLookAndFeel(); }

void ThemeEditor::ApplyChanges()
{
    GetColorScheme().Rebuild();
    // Only the application's look and feel follows the theme, never the editor's own.
    if (auto* shared = dynamic_cast<Presentation::LookAndFeel*>(&juce::Desktop::getInstance().getDefaultLookAndFeel()))
        shared->ApplyTheme();
}

int ThemeEditor::PromptToSave()
{
    if (!dirty)
        return Discard;
    const auto message = "Save changes to " + juce::String::fromUTF8(GetColorScheme().GetName().c_str()) + "?";
    switch (pryx::GetUserPrompts().AskYesNoCancel(editorTitle, message))
    {
        case pryx::IUserPrompts::Answer::Yes:
            return SaveFirst;
        case pryx::IUserPrompts::Answer::No:
            return Discard;
        case pryx::IUserPrompts::Answer::Cancel:
            break;
    }
    return CancelAction;
}

void ThemeEditor::New()
{
    const int answer = PromptToSave();
    if (answer == CancelAction || (answer == SaveFirst && !Save()))
        return;
    GetColorScheme().ResetToDefaults(true);
    ApplyChanges();
}

bool ThemeEditor::Open()
{
    // Opening replaces the theme: unsaved edits are offered for saving first, as New and Close do.
    const int answer = PromptToSave();
    if (answer == CancelAction || (answer == SaveFirst && !Save()))
        return false;
    const auto file = pryx::GetUserPrompts().ChooseFileToOpen("Open Theme", {}, themePattern);
    if (file == juce::File())
        return false;
    if (!GetColorScheme().LoadFromFile(file.getFullPathName()))
    {
        pryx::GetUserPrompts().ShowMessage("Invalid File", "The theme file could not be opened.");
        return false;
    }
    ApplyChanges();
    return true;
}

bool ThemeEditor::Save()
{
    auto& scheme = GetColorScheme();
    const juce::File file(scheme.GetData().path);
    if (scheme.HasFile() && !ColorScheme::IsInBuiltInFolder(file) && file.existsAsFile())
        return scheme.SaveToFile(file.getFullPathName());
    return SaveAs();
}

bool ThemeEditor::SaveAs()
{
    const auto file = pryx::GetUserPrompts().ChooseFileToSave("Save Theme As", {}, themePattern);
    if (file == juce::File())
        return false;
    return GetColorScheme().SaveToFile(file.getFullPathName());
}

void ThemeEditor::Revert()
{
    if (!dirty)
        return;
    const auto message = "Discard unsaved changes to " + juce::String::fromUTF8(GetColorScheme().GetName().c_str()) + "?";
    if (!pryx::GetUserPrompts().AskYesNo(editorTitle, message))
        return;
    GetColorScheme().Revert();
    ApplyChanges();
}

bool ThemeEditor::CanClose()
{
    const int answer = PromptToSave();
    if (answer == CancelAction || (answer == SaveFirst && !Save()))
        return false;
    // Discarded edits leave the application: it shows the last saved theme again.
    if (dirty)
    {
        GetColorScheme().Revert();
        ApplyChanges();
    }
    return true;
}

void ThemeEditor::CloseWindow()
{
    if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
        top->userTriedToCloseWindow();
}

juce::String ThemeEditor::GetTitleText()
{
    return editorTitle + " - " + juce::String::fromUTF8(GetColorScheme().GetName().c_str()) + (dirty ? "*" : "");
}

void ThemeEditor::UpdateTitle()
{
    auto* top = getTopLevelComponent();
    if (top == nullptr || top == this || top->getPeer() == nullptr)
        return;
    top->setName(GetTitleText());
}

void ThemeEditor::SetDirty(bool isDirty)
{
    dirty = isDirty;
    UpdateTitle();
}

juce::String ThemeEditor::onInit()
{
    UpdateTitle();
    StartListening(&GetColorScheme());
    return {};
}

void ThemeEditor::onNotification(const pz::Utils::Notification<ThemeNotificationHint>& notification)
{
    switch (notification.hint)
    {
        case ThemeNotificationHint::Reset:
        case ThemeNotificationHint::Loaded:
            if (auto* root = GetRootItem())
                ThemeItem::NotifyTree(*root);
            SetDirty(false);
            break;
        case ThemeNotificationHint::Modified:
            SetDirty(true);
            break;
        case ThemeNotificationHint::Saved:
            SetDirty(false);
            break;
        default:
            break;
    }
}

void ThemeEditor::paint(juce::Graphics& g) { g.fillAll(editorBackground); }

void ThemeEditor::resized()
{
    const int barHeight = std::min(getHeight(), MenuBarHeight);
    menuBar.setBounds(0, 0, getWidth(), barHeight);
    if (content != nullptr)
        content->setBounds(0, barHeight, getWidth(), getHeight() - barHeight);
}
} // namespace pz::View::Presentation::Themes::ThemeEditor
