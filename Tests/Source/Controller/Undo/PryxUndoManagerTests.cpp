#include "Controller/Undo/PryxUndoManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace pryx
{
namespace
{
// Every perform and undo is written to a shared journal.
struct Journal
{
    std::vector<std::string> lines;
};

class Step final : public PryxUndoable<pz::Result>
{
public:
    Step(Journal& j, std::string stepName, bool performs = true, bool undoes = true)
        : journal(j), name(std::move(stepName)), performOk(performs), undoOk(undoes)
    {
    }
    bool perform() override
    {
        journal.lines.push_back("do " + name);
        result = performOk ? pz::Result_Success : pz::Result_Error;
        return performOk;
    }
    bool undo() override
    {
        journal.lines.push_back("undo " + name);
        if (throwOnUndo)
            throw std::runtime_error("undo failed");
        return undoOk;
    }

    bool throwOnUndo = false;

private:
    Journal& journal;
    std::string name;
    bool performOk, undoOk;
};

// Performs children a, b and (failing when asked) c; rebuild or keep policy.
class Composite final : public PryxUndoable<int>
{
public:
    Composite(Journal& j, bool thirdFails, bool keepChildren) : journal(j), failThird(thirdFails), keep(keepChildren) {}

    bool perform() override
    {
        if (keep && !children.empty())
            return PerformChildren();
        if (PerformChild<Step>(journal, "a") == nullptr || PerformChild<Step>(journal, "b") == nullptr
            || PerformChild<Step>(journal, "c", !failThird) == nullptr)
            return false;
        result = 7;
        return true;
    }
    bool undo() override
    {
        UndoChildren(!keep);
        return true;
    }

    const std::vector<std::shared_ptr<juce::UndoableAction>>& Children() const { return children; }

private:
    Journal& journal;
    bool failThird, keep;
};

// Adds its amount to a shared total; follow-ups on the same target coalesce into one action.
class AddAmount final : public PryxUndoable<int>
{
public:
    AddAmount(int& totalToChange, int amountToAdd) : total(totalToChange), amount(amountToAdd) {}
    bool perform() override
    {
        total += amount;
        result = total;
        return true;
    }
    bool undo() override
    {
        total -= amount;
        return true;
    }
    juce::UndoableAction* createCoalescedAction(juce::UndoableAction* next) override
    {
        if (auto* other = dynamic_cast<AddAmount*>(next))
        {
            auto* merged = new AddAmount(total, amount + other->amount);
            merged->result = total;
            return merged;
        }
        return nullptr;
    }

private:
    int& total;
    int amount;
};

TEST(PryxUndoManager, KeepsAtMostAThousandUnitsButAlwaysTheNewestFiftyTransactions)
{
    struct Case
    {
        int transactions, actionsEach, expectedKept;
    };
    for (const auto& c : std::vector<Case> { { 1001, 1, 1000 }, { 50, 30, 50 }, { 51, 30, 50 } })
    {
        Journal journal;
        PryxUndoManager manager;
        for (int t = 0; t < c.transactions; ++t)
        {
            manager.beginNewTransaction("T" + juce::String(t));
            for (int a = 0; a < c.actionsEach; ++a)
                ASSERT_TRUE(manager.perform(new Step(journal, "x")));
        }
        int kept = 0;
        while (manager.undo())
            ++kept;
        EXPECT_EQ(kept, c.expectedKept) << c.transactions << " x " << c.actionsEach;
    }
}

TEST(PryxUndoManager, RefusedActionLeavesItsNameForTheNextAndReportsTheFailureValue)
{
    Journal journal;
    PryxUndoManager manager;
    manager.beginNewTransaction("Add Audio Track");
    EXPECT_EQ(PerformUndoable<Step>(manager, pz::Result_Error, journal, "refused", false), pz::Result_Error);
    EXPECT_FALSE(manager.canUndo());
    EXPECT_EQ(PerformUndoable<Step>(manager, pz::Result_Error, journal, "first"), pz::Result_Success);
    EXPECT_EQ(PerformUndoable<Step>(manager, pz::Result_Error, journal, "second"), pz::Result_Success);
    EXPECT_EQ(manager.getUndoDescription(), "Add Audio Track");

    journal.lines.clear();
    EXPECT_EQ(PerformUndoStep(manager, nullptr, false), pz::Result_Success);
    EXPECT_EQ(journal.lines, (std::vector<std::string> { "undo second", "undo first" })) << "one step, in reverse";
    EXPECT_EQ(manager.getRedoDescription(), "Add Audio Track");
}

TEST(PryxUndoManager, CompositeWhoseThirdChildFailsUndoesTheOthersNewestFirstAndRecordsNothing)
{
    Journal journal;
    PryxUndoManager manager;
    manager.beginNewTransaction("Split Clips");
    EXPECT_EQ(PerformUndoable<Composite>(manager, 0, journal, true, false), 0);
    EXPECT_EQ(journal.lines, (std::vector<std::string> { "do a", "do b", "do c", "undo b", "undo a" }));
    EXPECT_FALSE(manager.canUndo());
}

TEST(PryxUndoManager, RebuildPolicyMakesNewChildrenOnRedoAndKeepPolicyPerformsTheSameOnes)
{
    for (const bool keep : { false, true })
    {
        Journal journal;
        PryxUndoManager manager;
        auto* composite = new Composite(journal, false, keep);
        manager.beginNewTransaction("Edit");
        ASSERT_TRUE(manager.perform(composite));
        const auto firstChildren = composite->Children();
        ASSERT_EQ(firstChildren.size(), 3u);

        ASSERT_EQ(PerformUndoStep(manager, nullptr, false), pz::Result_Success);
        EXPECT_EQ(composite->Children().empty(), !keep);
        ASSERT_EQ(PerformUndoStep(manager, nullptr, true), pz::Result_Success);
        ASSERT_EQ(composite->Children().size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(composite->Children()[i] == firstChildren[i], keep) << "keep=" << keep << " child " << i;
        EXPECT_EQ(journal.lines.back(), "do c");
    }
}

TEST(PryxUndoManager, CoalescedActionsGiveTheirResultAndUndoAsOne)
{
    int total = 0;
    PryxUndoManager manager;
    manager.beginNewTransaction("Move Clip");
    EXPECT_EQ(PerformUndoable<AddAmount>(manager, 0, total, 2), 2);
    // The second action is replaced by a merged one at once; its result was taken before.
    EXPECT_EQ(PerformUndoable<AddAmount>(manager, 0, total, 3), 5);
    EXPECT_EQ(manager.getNumActionsInCurrentTransaction(), 1);
    ASSERT_EQ(PerformUndoStep(manager, nullptr, false), pz::Result_Success);
    EXPECT_EQ(total, 0);
}

TEST(PryxUndoManager, UndoStepAnswersAndEditFlagAlwaysEndsAsItWas)
{
    for (const bool flagBefore : { false, true })
    {
        Journal journal;
        PryxUndoManager manager;
        std::atomic<bool> editFlag { flagBefore };

        EXPECT_EQ(PerformUndoStep(manager, &editFlag, false), pz::Result_Error) << "nothing to undo";
        EXPECT_EQ(editFlag.load(), flagBefore);

        manager.beginNewTransaction("One");
        manager.perform(new Step(journal, "one"));
        EXPECT_EQ(PerformUndoStep(manager, &editFlag, false), pz::Result_Success);
        EXPECT_EQ(PerformUndoStep(manager, &editFlag, true), pz::Result_Success);
        EXPECT_EQ(editFlag.load(), flagBefore);

        manager.beginNewTransaction("Broken");
        manager.perform(new Step(journal, "broken", true, false));
        EXPECT_EQ(PerformUndoStep(manager, &editFlag, false), pz::Result_Error)
            << "a failed undo clears the history and is not success";
        EXPECT_FALSE(manager.canUndo());
        EXPECT_EQ(editFlag.load(), flagBefore);

        auto* throwing = new Step(journal, "throws");
        throwing->throwOnUndo = true;
        manager.beginNewTransaction("Throws");
        manager.perform(throwing);
        EXPECT_THROW(PerformUndoStep(manager, &editFlag, false), std::runtime_error);
        EXPECT_EQ(editFlag.load(), flagBefore);
    }
}
} // namespace
} // namespace pryx
