// The application controller's own small operations.
#include "Config/IAppConfig.h"
#include "Controller/AppController.h"
#include "Controller/PlaybackController.h"
#include "Controller/PryxController.h"
#include "Engine/Source/DeviceManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class AppControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        top = std::make_unique<pryx::PryxController>();
        ASSERT_EQ(top->StartupController(), pz::Result_Success);
        app = dynamic_cast<pryx::AppController*>(top->GetAppController());
        ASSERT_NE(app, nullptr);
    }

    void TearDown() override
    {
        pryx::GetAppConfig()->SetSuspendEngineWithFocus(true);
        pryx::DeviceManager::GetInstance().SetSuspended(false);
        top.reset();
    }

    std::unique_ptr<pryx::PryxController> top;
    pryx::AppController* app = nullptr;
};

TEST_F(AppControllerTest, OnlyTheLongRunningActivityKindsSetTheCancelLatch)
{
    const struct
    {
        int kind;
        bool sets;
    } cases[] = { { 6, false }, { 7, true }, { 12, true }, { 18, true }, { 19, false }, { -1, false } };

    for (const auto& c : cases)
    {
        app->RequestCancel(c.kind);
        EXPECT_EQ(app->TakeCancelRequest(), c.sets) << "kind " << c.kind;
        EXPECT_FALSE(app->TakeCancelRequest()) << "kind " << c.kind;
    }
}

TEST_F(AppControllerTest, FixedRowIdsAreTheKnownValues)
{
    EXPECT_EQ(app->GetArrangerRowId().toString(), "aefa93059d24465fb700a6e4ebb61066");
    EXPECT_EQ(app->GetLyricsRowId().toString(), "547cc5859ce84aae8603cda8bc108f84");
    EXPECT_EQ(app->GetTempoRowId().toString(), "547cc5859ce84aae8700a6e4ebb61066");
}

TEST_F(AppControllerTest, PunchRecordingIsKeptInTheSettings)
{
    app->SetPunchRecordEnabled(true);
    EXPECT_TRUE(pryx::GetAppConfig()->GetPunchRecordEnabled());
    EXPECT_TRUE(app->IsPunchRecordEnabled());
    app->SetPunchRecordEnabled(false);
    EXPECT_FALSE(pryx::GetAppConfig()->GetPunchRecordEnabled());
}

TEST_F(AppControllerTest, FocusChangesSuspendTheDeviceOnlyWhenAllowedAndIdle)
{
    const struct
    {
        const char* name;
        bool suspendWithFocus;
        bool samplerActive;
        bool inForeground;
        bool expectSuspended;
    } cases[] = {
        { "background", true, false, false, true },
        { "foreground", true, false, true, false },
        { "setting off", false, false, false, false },
        { "sampler active", true, true, false, false },
    };

    auto& device = pryx::DeviceManager::GetInstance();
    for (const auto& c : cases)
    {
        device.SetSuspended(false);
        pryx::GetAppConfig()->SetSuspendEngineWithFocus(c.suspendWithFocus);
        top->GetPlaybackController()->SetSamplerActive(c.samplerActive);
        app->ApplyFocusChange(c.inForeground);
        EXPECT_EQ(device.IsSuspended(), c.expectSuspended) << c.name;
    }
    top->GetPlaybackController()->SetSamplerActive(false);
}

TEST_F(AppControllerTest, SelectionListenersComeAndGo)
{
    struct Recorder : pz::Utils::Listener<pryx::ESelectionHint>
    {
        Recorder() : pz::Utils::Listener<pryx::ESelectionHint>(DeliveryDirect) {}
        void onNotification(const pz::Utils::Notification<pryx::ESelectionHint>& n) override { hints.push_back(n.hint); }
        std::vector<pryx::ESelectionHint> hints;
    } recorder;

    app->AddSelectionListener(&recorder);
    app->GetSelectionController().Broadcast(pryx::ESelectionHint_Clips);
    app->RemoveSelectionListener(&recorder);
    app->GetSelectionController().Broadcast(pryx::ESelectionHint_Tracks);
    EXPECT_EQ(recorder.hints, std::vector<pryx::ESelectionHint> { pryx::ESelectionHint_Clips });
}

TEST_F(AppControllerTest, ShutdownEmptiesTheClipboard)
{
    app->GetClipboard().push_back({ std::make_shared<int>(7), 3 });
    top->Shutdown();
    EXPECT_TRUE(app->GetClipboard().empty());
}
} // namespace
