// Tooltips name the key that runs a command now, and the command manager carries one context id.
#include "Commands/PryxCommandManager.h"
#include "CommandTestTargets.h"
#include "View/TrackKindFilter.h"

#include <gtest/gtest.h>

namespace pryx::test::shortcut_text
{
TEST(ShortcutText, TooltipNamesTheFirstMappedKeyOnly)
{
    PryxCommandManager manager;
    TargetComponent target("T", { 1, 2 }); // 1 has Ctrl+K, 2 no key
    manager.RegisterAllCommandsForTarget(target.GetWeakReference());
    auto& keys = *manager.getKeyMappings();

    EXPECT_EQ(manager.MakeTooltipWithShortcut("Assist", 1), "Assist (ctrl + K)");
    EXPECT_EQ(manager.MakeTooltipWithShortcut("Plain", 2), "Plain");
    EXPECT_EQ(manager.MakeTooltipWithShortcut("", 1), " (ctrl + K)");
    EXPECT_EQ(manager.GetShortcutText(99), "");

    keys.addKeyPress(1, juce::KeyPress('j', juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ(manager.GetShortcutText(1), "ctrl + K");
    keys.removeKeyPress(1, 0);
    EXPECT_EQ(manager.GetShortcutText(1), "shift + J");
    keys.clearAllKeyPresses(1);
    EXPECT_EQ(manager.MakeTooltipWithShortcut("Assist", 1), "Assist");
}

TEST(TrackKindFilter, IncludingAKindKeepsTheOthers)
{
    View::TrackKindFilter filter { 7, false };
    EXPECT_FALSE(filter.Includes(8));
    filter.IncludeKind(8);
    EXPECT_TRUE(filter.Includes(8));
    for (const int kind : { 1, 2, 4 })
        EXPECT_TRUE(filter.Includes(kind)) << kind;
}
} // namespace pryx::test::shortcut_text
