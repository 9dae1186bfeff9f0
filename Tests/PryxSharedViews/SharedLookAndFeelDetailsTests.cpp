// Smaller pieces of the shared look and feel: speech bubbles, the text caret, popup-menu item
// extras, the silenced alert beep and scroll bars that hide their drawing.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Components/PZCaretComponent.h"
#include "PryxShared/View/Components/PopupMenu.h"
#include "PryxShared/View/Presentation/AlertSound.h"

#include <cmath>
#include <memory>

namespace pryx::test::shared_look_and_feel_details
{
using namespace pz::View::Presentation;

using gui_test::CountsAs;
using gui_test::Paint;

using gui_test::WritePng;

// A bubble with a fixed content size and one line of text.
class TextBubble : public juce::BubbleComponent
{
public:
    explicit TextBubble(juce::String textToShow) : text(std::move(textToShow)) {}

    void getContentSize(int& width, int& height) override
    {
        width = 150;
        height = 24;
    }
    void paintContent(juce::Graphics& g, int width, int height) override
    {
        g.setColour(findColour(juce::BubbleComponent::backgroundColourId).contrasting());
        g.setFont(GetLookAndFeel().GetDefaultFont());
        g.drawText(text, 0, 0, width, height, juce::Justification::centred, false);
    }

private:
    juce::String text;
};

using Details = gui_test::SharedLookAndFeelTest;

TEST_F(Details, ABubbleHasSquareCornersAndAnArrowToItsTip)
{
    const juce::Colour fill(0xffff0000u), outline(0xff0000ffu);
    TextBubble bubble("");
    bubble.setColour(juce::BubbleComponent::backgroundColourId, fill);
    bubble.setColour(juce::BubbleComponent::outlineColourId, outline);
    const juce::Rectangle<float> body(20.0f, 20.0f, 80.0f, 40.0f);

    struct Case
    {
        const char* name;
        juce::Point<float> tip;
        juce::Point<int> onArrow, besideArrow;
    };
    // The arrow's base is min(15, 0.2 x 80, 0.2 x 40) = 8 on either side of the tip's line.
    const Case cases[] = {
        { "above", { 60.0f, 5.0f }, { 60, 12 }, { 48, 12 } },
        { "below", { 60.0f, 75.0f }, { 60, 68 }, { 72, 68 } },
        { "left", { 5.0f, 40.0f }, { 12, 40 }, { 12, 28 } },
        { "right", { 115.0f, 40.0f }, { 108, 40 }, { 108, 52 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto image = Paint(120, 80, [&](juce::Graphics& g) { lookAndFeel.drawBubble(g, bubble, c.tip, body); });
        EXPECT_TRUE(CountsAs(image.getPixelAt(60, 40), fill));
        // Square corners: the body's corner pixel is outline, the one inside it already fill.
        EXPECT_TRUE(CountsAs(image.getPixelAt(20, 20), outline, 40)) << image.getPixelAt(20, 20).toDisplayString(true);
        EXPECT_TRUE(CountsAs(image.getPixelAt(21, 21), fill));
        EXPECT_TRUE(CountsAs(image.getPixelAt(98, 58), fill));
        EXPECT_TRUE(CountsAs(image.getPixelAt(c.onArrow.x, c.onArrow.y), fill));
        EXPECT_TRUE(image.getPixelAt(c.besideArrow.x, c.besideArrow.y).isTransparent());
    }

    // An empty body leaves only the tip's pixel to draw in.
    const auto empty = Paint(120, 80, [&](juce::Graphics& g) {
        lookAndFeel.drawBubble(g, bubble, { 60.0f, 40.0f }, { 60.0f, 40.0f, 0.0f, 0.0f });
    });
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
        {
            if (std::abs(x - 60) > 2 || std::abs(y - 40) > 2)
            {
                ASSERT_TRUE(empty.getPixelAt(x, y).isTransparent()) << x << "," << y;
            }
        }
}

pz::View::Components::PZCaretComponent* FindCaret(juce::Component& component)
{
    if (auto* caret = dynamic_cast<pz::View::Components::PZCaretComponent*>(&component))
        return caret;
    for (auto* child : component.getChildren())
        if (auto* caret = FindCaret(*child))
            return caret;
    return nullptr;
}

// Whether the caret shows at some moment within a second, and whether it also hides.
std::pair<bool, bool> WatchBlink(const juce::Component& caret)
{
    bool shown = false, hidden = false;
    gui_test::PumpUntil([&] {
        (caret.isVisible() ? shown : hidden) = true;
        return false;
    }, 1000);
    return { shown, hidden };
}

TEST_F(Details, TheCaretBlinksOnlyInTheFocusedEditorThatNoModalComponentBlocks)
{
    auto window = gui_test::MakeTopLevel({ 10, 10, 300, 120 });
    juce::TextEditor editor, other;
    editor.setBounds(10, 10, 200, 24);
    other.setBounds(10, 50, 200, 24);
    window->addAndMakeVisible(editor);
    window->addAndMakeVisible(other);
    gui_test::ShowOnDesktop(*window);
    editor.setText("caret");

    enum class Situation { focused, focusElsewhere, behindModal };
    const std::pair<Situation, bool> cases[] = { { Situation::focused, true },
                                                 { Situation::focusElsewhere, false },
                                                 { Situation::behindModal, false } };
    for (const auto& [situation, blinks] : cases)
    {
        SCOPED_TRACE(static_cast<int>(situation));
        auto& focusTarget = situation == Situation::focusElsewhere ? other : editor;
        focusTarget.grabKeyboardFocus();
        ASSERT_TRUE(gui_test::PumpUntil([&] { return focusTarget.hasKeyboardFocus(false); }, 1000));
        juce::Component modal;
        if (situation == Situation::behindModal)
        {
            modal.setBounds(0, 0, 50, 50);
            modal.addToDesktop(juce::ComponentPeer::windowIsTemporary);
            modal.setVisible(true);
            modal.enterModalState(false);
        }
        auto* caret = FindCaret(editor);
        ASSERT_NE(caret, nullptr) << "the look and feel makes the editor's caret";
        caret->setCaretPosition(caret->getBounds());
        EXPECT_EQ(caret->isVisible(), blinks);
        const auto [shown, hidden] = WatchBlink(*caret);
        EXPECT_EQ(shown, blinks);
        EXPECT_TRUE(hidden);
        if (situation == Situation::behindModal)
            modal.exitModalState(0);
    }

    // A caret that belongs to no component shows whenever it is placed.
    pz::View::Components::PZCaretComponent free(nullptr);
    free.setCaretPosition({ 0, 0, 5, 10 });
    EXPECT_TRUE(free.isVisible());
    EXPECT_EQ(free.getWidth(), 2);
}

std::unique_ptr<juce::Drawable> Square(juce::Colour colour)
{
    auto square = std::make_unique<juce::DrawablePath>();
    juce::Path path;
    path.addRectangle(0.0f, 0.0f, 16.0f, 16.0f);
    square->setPath(path);
    square->setFill(colour);
    return square;
}

juce::Image PaintItem(PryxSharedLookAndFeel& lookAndFeel, const juce::PopupMenu::Item& item, int width = 200)
{
    return Paint(width, 24, [&](juce::Graphics& g) {
        lookAndFeel.drawPopupMenuItemWithOptions(g, { 0, 0, width, 24 }, false, item, {});
    });
}

// Ink (summed alpha) and the most opaque pixel in a column range.
std::pair<int, juce::Colour> Ink(const juce::Image& image, int fromX, int toX)
{
    int ink = 0;
    juce::Colour strongest;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = fromX; x < toX; ++x)
        {
            const auto pixel = image.getPixelAt(x, y);
            ink += pixel.getAlpha();
            if (pixel.getAlpha() > strongest.getAlpha())
                strongest = pixel;
        }
    return { ink, strongest };
}

TEST_F(Details, AMenuItemWithoutAnImageShowsItsSecondImage)
{
    const juce::Colour first(0xff0000ffu), second(0xffff0000u);
    struct Case
    {
        const char* name;
        bool hasFirst, hasSecond;
        std::optional<juce::Colour> shown;
    };
    const Case cases[] = { { "second only", false, true, second },
                           { "both", true, true, first },
                           { "first only", true, false, first },
                           { "neither", false, false, std::nullopt } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::PopupMenu::Item item("Paste");
        if (c.hasFirst)
            item.image = Square(first);
        if (c.hasSecond)
            pz::View::Components::SetMenuItemExtras(item, { std::shared_ptr<const juce::Drawable>(Square(second)) });
        // The picture sits in the left 24-pixel square, inset to the font's height.
        const auto pixel = PaintItem(lookAndFeel, item).getPixelAt(12, 12);
        if (c.shown)
            EXPECT_TRUE(CountsAs(pixel, *c.shown)) << pixel.toDisplayString(true);
        else
            EXPECT_TRUE(pixel.isTransparent());
    }
}

TEST_F(Details, AMenuItemDrawsItsTextInItsFontStyleAndItsShortcutInItsColour)
{
    const auto textColour = lookAndFeel.findColour(juce::PopupMenu::textColourId);
    juce::PopupMenu::Item plain("Paste Special");
    plain.shortcutKeyDescription = "Ctrl+Shift+V";
    auto styled = plain;
    const juce::Colour green(0xff00c000u);
    pz::View::Components::SetMenuItemExtras(styled, { nullptr, juce::Font::bold, green });

    const auto plainImage = PaintItem(lookAndFeel, plain, 300);
    const auto styledImage = PaintItem(lookAndFeel, styled, 300);
    // The item text lies left of x 150, the shortcut ends six pixels before the right edge.
    const auto [plainText, plainTextStrongest] = Ink(plainImage, 24, 150);
    const auto [boldText, boldTextStrongest] = Ink(styledImage, 24, 150);
    EXPECT_GT(boldText, plainText * 11 / 10) << "bold text puts down more ink";
    EXPECT_TRUE(CountsAs(boldTextStrongest, textColour, 6));

    const auto plainShortcut = Ink(plainImage, 200, 300).second;
    const auto styledShortcut = Ink(styledImage, 200, 300).second;
    EXPECT_NEAR(plainShortcut.getAlpha(), 0x99, 3);
    EXPECT_TRUE(CountsAs(plainShortcut.withAlpha(1.0f), textColour.withAlpha(1.0f), 6));
    EXPECT_TRUE(CountsAs(styledShortcut, green, 6)) << styledShortcut.toDisplayString(true);
}

// How far the text's left edge lies further right near its top than near its bottom, in pixels;
// the text must start with an upright stroke such as "I".
int Lean(const juce::Image& image, int fromX, int toX)
{
    std::vector<int> leftEdges;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = fromX; x < toX; ++x)
            if (image.getPixelAt(x, y).getAlpha() > 0x40)
            {
                leftEdges.push_back(x);
                break;
            }
    if (leftEdges.size() < 4)
        return 0;
    return leftEdges[1] - leftEdges[leftEdges.size() - 2];
}

TEST_F(Details, AnItalicMenuItemLeansToTheRight)
{
    juce::PopupMenu::Item plain("Italic Item Text");
    auto italic = plain;
    pz::View::Components::SetMenuItemExtras(italic, { nullptr, juce::Font::italic, std::nullopt });
    EXPECT_EQ(Lean(PaintItem(lookAndFeel, plain), 24, 200), 0);
    EXPECT_GE(Lean(PaintItem(lookAndFeel, italic), 24, 200), 1);
}

TEST_F(Details, MenuItemExtrasTravelWithCopiesAndKeepTheItemsOwnCallback)
{
    struct Counting : juce::PopupMenu::CustomCallback
    {
        int* calls;
        explicit Counting(int* counter) : calls(counter) {}
        bool menuItemTriggered() override
        {
            ++*calls;
            return false;
        }
    };
    int calls = 0;
    juce::PopupMenu::Item item("Rename");
    item.itemID = 7;
    item.customCallback = new Counting(&calls);
    pz::View::Components::SetMenuItemExtras(item, { nullptr, juce::Font::italic, std::nullopt });
    pz::View::Components::SetMenuItemExtras(item, { nullptr, juce::Font::bold, juce::Colours::red });

    juce::PopupMenu menu;
    menu.addItem(item);
    juce::PopupMenu::MenuItemIterator it(menu);
    ASSERT_TRUE(it.next());
    const auto* extras = pz::View::Components::GetMenuItemExtras(it.getItem());
    ASSERT_NE(extras, nullptr);
    EXPECT_EQ(extras->fontStyleFlags, juce::Font::bold);
    EXPECT_EQ(extras->shortcutColour, juce::Colours::red);
    // The item's own callback answers once, through the extras, and still vetoes the item.
    EXPECT_FALSE(it.getItem().customCallback->menuItemTriggered());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pz::View::Components::GetMenuItemExtras(juce::PopupMenu::Item("Plain")), nullptr);
}

TEST_F(Details, TheAlertBeepStaysSilentWhileAnyMessageBoxSuppressesIt)
{
    int beeps = 0;
    const auto previous = SetAlertBeep([&beeps] { ++beeps; });
    const auto beepsFor = [&](auto&& setUp) {
        beeps = 0;
        setUp();
        return beeps;
    };
    EXPECT_EQ(beepsFor([&] { lookAndFeel.playAlertSound(); }), 1);
    EXPECT_EQ(beepsFor([&] {
        ScopedAlertSuppression quiet;
        lookAndFeel.playAlertSound();
    }), 0);
    EXPECT_EQ(beepsFor([&] {
        ScopedAlertSuppression outer;
        {
            ScopedAlertSuppression inner;
        }
        lookAndFeel.playAlertSound(); // the outer box is still up
    }), 0);
    EXPECT_EQ(beepsFor([&] { lookAndFeel.playAlertSound(); }), 1);
    EXPECT_EQ(GetAlertSuppressionCount(), 0);
    SetAlertBeep(previous);
}

TEST_F(Details, AScrollBarWithSuppressedDrawingPaintsNothingUntilReleased)
{
    juce::ScrollBar bar(true);
    bar.setBounds(0, 0, 12, 100);
    bar.setColour(juce::ScrollBar::thumbColourId, juce::Colour(0xff0000ffu));
    const auto ink = [&](bool over) {
        const auto image = Paint(12, 100, [&](juce::Graphics& g) {
            lookAndFeel.drawScrollbar(g, bar, 0, 0, 12, 100, true, 20, 40, over, false);
        });
        return Ink(image, 0, 12).first;
    };
    EXPECT_FALSE(pz::View::IsScrollBarDrawSuppressed(bar));
    const std::pair<bool, bool> cases[] = { { false, true }, { true, false }, { false, true } };
    for (const auto& [suppressed, drawn] : cases)
    {
        pz::View::SetScrollBarDrawSuppressed(bar, suppressed);
        for (const bool over : { false, true })
            EXPECT_EQ(ink(over) > 0, drawn) << "suppressed " << suppressed << ", over " << over;
    }
}

// A bubble pointing at a field, and a menu whose items use every extra.
class Scene : public juce::Component
{
public:
    Scene() : bubble("Name is required")
    {
        setSize(440, 250);
        field.setBounds(30, 40, 140, 24);
        addAndMakeVisible(field);
        bubble.setAllowedPlacement(juce::BubbleComponent::below);
        addAndMakeVisible(bubble);
        bubble.setPosition(field.getBounds(), 4, 10);
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));
        auto& lookAndFeel = GetLookAndFeel();
        const juce::Rectangle<int> menuArea(210, 10, 220, 230);
        {
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(menuArea.getPosition());
            g.setColour(lookAndFeel.findColour(juce::PopupMenu::textColourId).withAlpha(0.3f));
            lookAndFeel.drawPopupMenuBackground(g, menuArea.getWidth(), menuArea.getHeight());
        }
        int y = menuArea.getY() + 2;
        for (const auto& [item, highlighted] : items)
        {
            const int height = item.isSeparator ? 12 : 28;
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin({ menuArea.getX() + 1, y });
            lookAndFeel.drawPopupMenuItemWithOptions(g, { 0, 0, menuArea.getWidth() - 2, height }, highlighted, item,
                                                     {});
            y += height;
        }
    }

    std::vector<std::pair<juce::PopupMenu::Item, bool>> items;
    juce::TextEditor field;
    TextBubble bubble;
};

TEST_F(Details, ABubbleAndMenuItemsWithTheirExtrasRenderInTheTheme)
{
    lookAndFeel.ApplyTheme();
    using pz::View::Components::SetMenuItemExtras;
    const auto icon = [](juce::Colour colour) { return std::shared_ptr<const juce::Drawable>(Square(colour)); };
    const juce::Colour accent(0xff2f9be8u);
    Scene scene;
    const auto add = [&](juce::String text, juce::String shortcut, auto&& edit, bool highlighted = false) {
        juce::PopupMenu::Item item(text);
        item.shortcutKeyDescription = shortcut;
        edit(item);
        scene.items.emplace_back(std::move(item), highlighted);
    };
    add("Cut", "Ctrl+X", [&](auto& item) { item.image = Square(juce::Colours::orange); });
    add("Paste (second image)", "Ctrl+V", [&](auto& item) { SetMenuItemExtras(item, { icon(accent) }); });
    add("Bold text", "", [&](auto& item) { SetMenuItemExtras(item, { nullptr, juce::Font::bold }); });
    add("Italic, ticked", "", [&](auto& item) {
        item.isTicked = true;
        SetMenuItemExtras(item, { nullptr, juce::Font::italic });
    });
    add("More", "", [&](auto& item) { item.isSeparator = true; });
    add("Coloured shortcut", "Ctrl+K", [&](auto& item) { SetMenuItemExtras(item, { nullptr, 0, accent }); });
    add("Highlighted, bold", "F2", [&](auto& item) {
        SetMenuItemExtras(item, { icon(accent), juce::Font::bold, juce::Colours::yellow });
    }, true);
    add("Disabled", "Del", [&](auto& item) {
        item.isEnabled = false;
        SetMenuItemExtras(item, { icon(accent) });
    });

    juce::Image image(juce::Image::ARGB, scene.getWidth(), scene.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        scene.paintEntireComponent(g, true);
    }
    WritePng(image, juce::File("/tmp/pryx_bubble_menu.png"));

    // The bubble hangs below the field, filled in its theme colour.
    const auto bubbleBounds = scene.bubble.getBounds();
    EXPECT_GE(bubbleBounds.getY(), scene.field.getBottom());
    const auto fill = scene.bubble.findColour(juce::BubbleComponent::backgroundColourId);
    EXPECT_TRUE(CountsAs(image.getPixelAt(bubbleBounds.getX() + 6, bubbleBounds.getBottom() - 6), fill, 3));
    // The second image of the second row shows in its icon square.
    EXPECT_TRUE(CountsAs(image.getPixelAt(211 + 14, 12 + 28 + 14), accent, 3));
}
} // namespace pryx::test::shared_look_and_feel_details
