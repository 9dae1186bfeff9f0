// A docking container's layout saved through the persistence stream and restored in a fresh
// container from the views the app-view registry holds.
#include "DockingTestSupport.h"

#include "PryxShared/View/Docking/AppViewRegistry.h"

#include "UlvoBasicStream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace pryx::test::docking_restore
{
using docking_test::ContainerWindow;
using docking_test::EntryOf;
using docking_test::TestView;
using pz::UlvoPersist::UlvoMemoryStream;
using pz::UlvoPersist::UlvoPersistDDX;
using pz::View::Docking::DockPosition;
using pz::View::Docking::DockState;
using pz::View::Docking::IDockableComponent;

const juce::Uuid BrowserId("11111111111111111111111111111111");
const juce::Uuid MixerId("22222222222222222222222222222222");
const juce::Uuid UnownedId("33333333333333333333333333333333");
const juce::Uuid UnknownId("44444444444444444444444444444444");

// Makes test views by type id; UnownedId views come out of a pointer that does not own them as
// dockable components, as a view handed out through its component base would.
class TestFactory final : public pz::View::Docking::AppViewFactory
{
public:
    std::shared_ptr<IDockableComponent> CreateView(const juce::Uuid& typeId) override
    {
        if (typeId == UnownedId)
        {
            std::shared_ptr<juce::Component> owner(static_cast<juce::Component*>(new TestView()));
            auto* view = dynamic_cast<TestView*>(owner.get());
            view->typeId = typeId;
            view->setSize(120, 90);
            return std::shared_ptr<IDockableComponent>(owner, view);
        }
        if (typeId != BrowserId && typeId != MixerId)
            return nullptr;
        docking_test::ViewOptions options;
        options.title = typeId == BrowserId ? "browser" : "mixer";
        auto view = docking_test::MakeView(options, 120, 90);
        view->typeId = typeId;
        return view;
    }
};

class DockingRestoreTest : public ::testing::Test
{
protected:
    void SetUp() override { pz::View::Docking::RegisterAppViewFactory(std::make_shared<TestFactory>()); }
    void TearDown() override { pz::View::Docking::RegisterAppViewFactory(nullptr); }

    static TestView& Registered(const juce::Uuid& id)
    {
        pz::View::Docking::CreateAppView(id);
        return dynamic_cast<TestView&>(*pz::View::Docking::GetAppView(id));
    }

    static std::vector<uint8_t> SaveLayout(pz::View::Docking::DockingContainer& container)
    {
        UlvoMemoryStream stream;
        UlvoPersistDDX ddx(&stream, true, true);
        EXPECT_EQ(container.PersistLayout(ddx, 7), pz::Result_Success);
        EXPECT_EQ(container.GetPersistContext(), 1);
        return stream.GetBuffer();
    }

    static pz::Result LoadLayout(pz::View::Docking::DockingContainer& container, UlvoMemoryStream& stream)
    {
        UlvoPersistDDX ddx(&stream, false, true);
        return container.PersistLayout(ddx, 2);
    }
};

TEST_F(DockingRestoreTest, TheRegistryMakesViewsByIdAndRemembersTheFirst)
{
    EXPECT_EQ(pz::View::Docking::CreateAppView(UnknownId), nullptr);
    EXPECT_FALSE(pz::View::Docking::IsAppViewRegistered(UnknownId));

    const auto first = pz::View::Docking::CreateAppView(BrowserId);
    const auto second = pz::View::Docking::CreateAppView(BrowserId);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(pz::View::Docking::GetAppView(BrowserId), first);

    pz::View::Docking::RegisterAppViewFactory(nullptr);
    EXPECT_EQ(pz::View::Docking::GetAppView(BrowserId), nullptr);
    EXPECT_EQ(pz::View::Docking::CreateAppView(BrowserId), nullptr);
}

TEST_F(DockingRestoreTest, ASavedLayoutComesBackInAFreshContainerWithoutUnregisteredViews)
{
    auto& browser = Registered(BrowserId);
    auto& mixer = Registered(MixerId);
    // Docked but not made by the registry: left out of the saved layout.
    auto stranger = docking_test::MakeView();
    stranger->typeId = UnknownId;

    struct Docked
    {
        juce::Component* view;
        DockPosition position;
        DockState state;
        bool operator==(const Docked&) const = default;
    };
    std::vector<Docked> saved;
    std::vector<uint8_t> bytes;
    {
        ContainerWindow first;
        first.container.AddDockableComponent(&browser, DockPosition::Left);
        first.container.AddDockableComponent(stranger.get(), DockPosition::Fill);
        first.container.AddDockableComponent(&mixer, DockPosition::Bottom);
        first.container.Collapse(&mixer);
        browser.setSize(150, browser.getHeight());
        for (const auto& entry : first.container.GetEntries())
            if (entry.component.get() != stranger.get())
                saved.push_back({ entry.component.get(), entry.position, entry.state });
        bytes = SaveLayout(first.container);
        first.container.RemoveAll();
    }
    ASSERT_EQ(saved.size(), 2u);
    int32_t count = -1;
    ASSERT_GE(bytes.size(), 18u);
    std::memcpy(&count, bytes.data() + 14, 4);
    EXPECT_EQ(count, 2);

    ContainerWindow second;
    UlvoMemoryStream stream(bytes);
    ASSERT_EQ(LoadLayout(second.container, stream), pz::Result_Success);
    std::vector<Docked> restored;
    for (const auto& entry : second.container.GetEntries())
        restored.push_back({ entry.component.get(), entry.position, entry.state });
    EXPECT_EQ(restored, saved);
    const auto& entries = second.container.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(second.container.GetDockState(&mixer), DockState::Collapsed);
    EXPECT_TRUE(entries[0].frame->isVisible());
    EXPECT_EQ(entries[0].frame->getParentComponent(), &second.container);
    EXPECT_EQ(browser.getWidth(), 150);
    EXPECT_EQ(second.container.GetPersistContext(), 1);
}

TEST_F(DockingRestoreTest, RecordsOfUnknownUnownedOrRefusedViewsAreSkippedOrCorrected)
{
    Registered(UnownedId);
    auto& browser = Registered(BrowserId);
    auto& mixer = Registered(MixerId);
    mixer.options.canCollapse = false;
    mixer.options.accepted = { DockPosition::Bottom };
    mixer.options.defaultPosition = DockPosition::Bottom;
    mixer.setTopLeftPosition(5, 6);

    using DockInfo = pz::View::Docking::DockingContainerViewState::DockInfo;
    pz::View::Docking::DockingContainerViewState layout;
    layout.dockInfos = {
        DockInfo(UnknownId, 1, 1, true, { 0, 0, 50, 50 }),
        DockInfo(UnownedId, 1, 1, true, { 0, 0, 50, 50 }),
        DockInfo(juce::Uuid::null(), 1, 1, true, { 0, 0, 50, 50 }),
        DockInfo(MixerId, 1, 2, false, { 30, 40, 200, 70 }),
        DockInfo(BrowserId, 2, 1, true, { 0, 0, 0, 0 }),
    };
    ContainerWindow window;
    ASSERT_NO_THROW(window.container.ApplyViewState(layout));
    const auto& entries = window.container.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    // Left refused: the default position; collapsed refused: expanded.
    EXPECT_EQ(entries[0].component.get(), &mixer);
    EXPECT_EQ(entries[0].position, DockPosition::Bottom);
    EXPECT_EQ(entries[0].state, DockState::Expanded);
    EXPECT_FALSE(entries[0].frame->isVisible());
    // The saved size comes back; the saved place does not.
    EXPECT_EQ(mixer.getBounds(), juce::Rectangle<int>(5, 6, 200, 70));
    EXPECT_EQ(entries[1].component.get(), &browser);
    EXPECT_EQ(entries[1].position, DockPosition::Top);
}

TEST_F(DockingRestoreTest, ADamagedLayoutLeavesTheContainerAsItWasAndTheStreamAfterTheChunk)
{
    auto& browser = Registered(BrowserId);
    auto& mixer = Registered(MixerId);
    std::vector<uint8_t> bytes;
    {
        ContainerWindow first;
        first.container.AddDockableComponent(&browser, DockPosition::Left);
        first.container.AddDockableComponent(&mixer, DockPosition::Bottom);
        bytes = SaveLayout(first.container);
        first.container.RemoveAll();
    }
    // The second record's chunk id no longer reads "dkin".
    const uint32_t dkin = pz::UlvoPersist::MakeChunkId("dkin");
    size_t seen = 0;
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, &dkin, 4) == 0 && ++seen == 2)
            bytes[i] ^= 0x20;
    ASSERT_EQ(seen, 2u);
    const size_t layoutEnd = bytes.size();
    bytes.resize(bytes.size() + 8, 0xee);

    ContainerWindow second;
    second.container.AddDockableComponent(&mixer, DockPosition::Right);
    UlvoMemoryStream stream(bytes);
    EXPECT_EQ(LoadLayout(second.container, stream), pz::Result_Success);
    uint64_t position = 0;
    stream.Tell(&position);
    EXPECT_EQ(position, layoutEnd);
    ASSERT_EQ(second.container.GetEntries().size(), 1u);
    EXPECT_EQ(second.container.GetDockPosition(&mixer), DockPosition::Right);

    // With a default layout, an unreadable one restores that instead.
    second.container.SetDefaultState({ pz::View::Docking::DockingContainerViewState::DockInfo(
        BrowserId, 1, 1, true, { 0, 0, 0, 0 }) });
    stream.Seek(0);
    EXPECT_EQ(LoadLayout(second.container, stream), pz::Result_Success);
    ASSERT_EQ(second.container.GetEntries().size(), 1u);
    EXPECT_EQ(second.container.GetEntries()[0].component.get(), &browser);
}
} // namespace pryx::test::docking_restore
