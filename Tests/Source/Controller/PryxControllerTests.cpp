// The top controller's start-up, post-initialisation, quit and shutdown order.
#include "Config/IAppConfig.h"
#include "Controller/AppController.h"
#include "Controller/ControllerLifecycleLog.h"
#include "Controller/ModelController.h"
#include "Controller/Online/PryxAnalyticsController.h"
#include "Controller/Online/ZBXController.h"
#include "Controller/PryxAccessors.h"
#include "Controller/PryxController.h"
#include "Controller/ViewController.h"
#include "Engine/Source/DeviceManager.h"
#include "PryxShared/Features/Download/DownloadManager.h"
#include "PryxShared/Features/StartScreen/PryxStartScreenController.h"
#include "PryxShared/Features/UpdateManager.h"
#include "PryxShared/Online/ApiClient.h"
#include "View/MainWindow.h"

#include <gtest/gtest.h>

#include "Engine/Source/EngineController.h"

#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Entries = std::vector<std::string>;

class PryxControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pryx::ControllerLifecycleLog::SetEnabled(true);
        controller = std::make_unique<pryx::PryxController>();
    }

    void TearDown() override
    {
        controller.reset();
        pryx::ControllerLifecycleLog::SetEnabled(false);
    }

    std::unique_ptr<pryx::PryxController> controller;
};

TEST_F(PryxControllerTest, ConstructionCreatesNoController)
{
    EXPECT_TRUE(pryx::ControllerLifecycleLog::Take().empty());
    EXPECT_FALSE(controller->AreControllersCreated());
    EXPECT_EQ(controller->GetAppController(), nullptr);
    EXPECT_EQ(controller->GetModelController(), nullptr);
    EXPECT_EQ(pryx::GetPryxController(), controller.get());
    EXPECT_EQ(pryx::GetModelController(), nullptr);
}

TEST_F(PryxControllerTest, StartupCreatesControllersInOrderWithAHiddenMainWindow)
{
    ASSERT_EQ(controller->StartupController(), pz::Result_Success);

    const Entries expected { "+DownloadManager", "+ZBXController", "+AppController", "+ViewController",
                             "+EngineController", "+PlaybackController", "+TrackController", "+ClipController",
                             "+ModelController", "+DeviceManager", "+AppNotificationController", "+PluginController",
                             "+UserVariantController", "+MainWindow", "+StartScreen", "+AnalyticsController" };
    EXPECT_EQ(pryx::ControllerLifecycleLog::Take(), expected);

    EXPECT_TRUE(controller->AreControllersCreated());
    EXPECT_FALSE(controller->IsInitialized());
    ASSERT_NE(controller->GetModelController(), nullptr);
    EXPECT_TRUE(controller->GetModelController()->IsReady());
    ASSERT_NE(controller->GetViewController()->GetMainWindow(), nullptr);
    EXPECT_FALSE(controller->GetViewController()->GetMainWindow()->isVisible());
    ASSERT_NE(controller->GetAnalyticsController(), nullptr);
    EXPECT_TRUE(controller->GetAnalyticsController()->IsSessionRunning());

    // The accessors hand out the same objects and create nothing.
    EXPECT_EQ(pryx::GetAppController(), controller->GetAppController());
    EXPECT_EQ(pryx::GetViewController(), controller->GetViewController());
    EXPECT_EQ(pryx::GetSelectionController(), &controller->GetAppController()->GetSelectionController());
    EXPECT_TRUE(pryx::ControllerLifecycleLog::Take().empty());

    EXPECT_EQ(pz::Features::StartScreen::StartScreenControllerBase::GetCurrent(), &PryxStartScreenController::GetInstance());
    EXPECT_EQ(PryxStartScreenController::GetInstance().GetBroadcaster(), controller->GetDownloadManager());
    EXPECT_TRUE(PryxStartScreenController::GetInstance().HasTabList("ID_DEMO_PROJECTS"));
    EXPECT_FALSE(pryx::GetAppConfig()->GetIsInitialLaunch());
}

TEST_F(PryxControllerTest, AnalyticsDefaultsListEveryFilledFieldWithItsDimension)
{
    ASSERT_EQ(controller->StartupController(), pz::Result_Success);
    const auto& properties = controller->GetAnalyticsController()->GetDefaultProperties();

    std::vector<int> dimensions;
    for (const auto& [dimension, text] : properties.customDimensions)
        dimensions.push_back(dimension);
    EXPECT_EQ(dimensions, (std::vector<int> { 1, 2, 3, 7, 6, 8, 9, 10, 12, 13, 15, 16 }));
    // Never signed in: the user fields are empty but still listed.
    EXPECT_TRUE(properties.fields[1].isEmpty());
    EXPECT_TRUE(properties.fields[2].isEmpty());
    EXPECT_EQ(properties.fields[10], "Desktop");
    EXPECT_FALSE(properties.fields[6].isEmpty());
    EXPECT_FALSE(properties.fields[8].isEmpty());
    EXPECT_EQ(properties.clientKind, 4);
    EXPECT_EQ(controller->GetAnalyticsController()->GetApplicationName(), "Ostra");
    EXPECT_EQ(controller->GetAnalyticsController()->GetMakerName(), "Quarlon");
}

TEST_F(PryxControllerTest, ShutdownDeletesInOrderOnceAndTheDestructorTakesTheRest)
{
    ASSERT_EQ(controller->StartupController(), pz::Result_Success);
    pryx::ControllerLifecycleLog::Take();

    controller->Shutdown();
    const Entries expectedShutdown { "-MainComponent", "-ModelController", "-ViewController", "-PluginController",
                                     "-ClipController", "-EngineController", "-ZBXController", "-DownloadManager",
                                     "-AnalyticsController", "-DeviceManager" };
    EXPECT_EQ(pryx::ControllerLifecycleLog::Take(), expectedShutdown);
    EXPECT_FALSE(controller->AreControllersCreated());
    EXPECT_EQ(controller->GetModelController(), nullptr);
    EXPECT_EQ(pryx::GetEngineController(), nullptr);
    EXPECT_NE(controller->GetAppController(), nullptr);
    EXPECT_EQ(PryxStartScreenController::GetInstance().GetBroadcaster(), nullptr);
    EXPECT_FALSE(pryx::DeviceManager::GetInstance().IsInitialized());

    controller->Shutdown();
    EXPECT_TRUE(pryx::ControllerLifecycleLog::Take().empty());

    controller.reset();
    const Entries expectedDestructor { "-UserVariantController", "-AppNotificationController", "-PlaybackController", "-TrackController",
                                       "-AppController" };
    EXPECT_EQ(pryx::ControllerLifecycleLog::Take(), expectedDestructor);
    EXPECT_EQ(pryx::GetPryxController(), nullptr);
}

TEST_F(PryxControllerTest, DestructorAloneRunsTheWholeShutdown)
{
    ASSERT_EQ(controller->StartupController(), pz::Result_Success);
    pryx::ControllerLifecycleLog::Take();

    controller.reset();
    const auto entries = pryx::ControllerLifecycleLog::Take();
    ASSERT_EQ(entries.size(), 15u);
    EXPECT_EQ(entries.front(), "-MainComponent");
    EXPECT_EQ(entries.back(), "-AppController");
}

TEST_F(PryxControllerTest, ShutdownCopesWithAControllerThatWasNeverStarted)
{
    controller->Shutdown();
    controller.reset();
    EXPECT_TRUE(pryx::ControllerLifecycleLog::Take().empty());
}

TEST_F(PryxControllerTest, InitialisationRestoresTheStoredWindowPlacementAndShowsIt)
{
    // Above the minimum size (40 % of the display's usable width, half its height) and within the
    // display on the usual test screens, so it is kept as stored.
    pryx::GetAppConfig()->SetWindowState("40 50 1000 800");
    ASSERT_EQ(controller->StartupController(), pz::Result_Success);
    auto* viewController = controller->GetViewController();
    viewController->SetViewStateModified(true);

    EXPECT_EQ(controller->OnApplicationInitialized(), pz::Result_Success);
    EXPECT_TRUE(controller->IsInitialized());
    auto* window = viewController->GetMainWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(viewController->IsViewStateModified());
    EXPECT_EQ(window->getWidth(), 1000);
    EXPECT_EQ(window->getHeight(), 800);

    // A second call changes nothing.
    window->setVisible(false);
    EXPECT_EQ(controller->OnApplicationInitialized(), pz::Result_Success);
    EXPECT_FALSE(window->isVisible());

    window->setVisible(true);
    window->setSize(640, 480);
    controller->Shutdown();
    const juce::String stored(pryx::GetAppConfig()->GetWindowState());
    EXPECT_TRUE(stored.endsWith("640 480")) << stored;
}

TEST_F(PryxControllerTest, TheWindowTitleMarksAnUnsavedEdit)
{
    ASSERT_EQ(controller->StartupController(), pz::Result_Success);
    auto* window = controller->GetViewController()->GetMainWindow();
    auto* model = controller->GetModelController();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "Quarlon Ostra");

    // An edit as the views make them: an undoable action that marks the project changed.
    struct Edit : juce::UndoableAction
    {
        explicit Edit(ModelController& m) : model(m) {}
        bool perform() override
        {
            model.NotifyProjectChanged();
            return true;
        }
        bool undo() override { return true; }
        ModelController& model;
    };
    model->GetUndoManager().perform(new Edit(*model));
    for (int i = 0; i < 100 && ! window->getName().startsWith("*"); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(window->getName(), "*Quarlon Ostra");
}

TEST_F(PryxControllerTest, WithoutAStoredPlacementTheWindowIsCentred)
{
    pryx::GetAppConfig()->SetWindowState("");
    ASSERT_EQ(controller->StartupController(), pz::Result_Success);
    ASSERT_EQ(controller->OnApplicationInitialized(), pz::Result_Success);

    auto* window = controller->GetViewController()->GetMainWindow();
    const auto display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(window->getScreenBounds());
    ASSERT_NE(display, nullptr);
    const auto centre = window->getBounds().getCentre();
    const auto displayCentre = display->userArea.getCentre();
    EXPECT_NEAR(centre.x, displayCentre.x, 2);
    EXPECT_NEAR(centre.y, displayCentre.y, 2);
}

TEST_F(PryxControllerTest, InitialisationGoesOnWhileTheEngineLockIsHeldElsewhere)
{
    ASSERT_EQ(controller->StartupController(), pz::Result_Success);
    auto& engineMutex = controller->GetEngineController()->GetEngineMutex();

    std::promise<void> locked, release;
    std::thread holder([&] {
        const std::lock_guard<std::recursive_mutex> lock(engineMutex);
        locked.set_value();
        release.get_future().wait();
    });
    locked.get_future().wait();

    EXPECT_EQ(controller->OnApplicationInitialized(), pz::Result_Success);
    EXPECT_TRUE(controller->IsInitialized());

    release.set_value();
    holder.join();
}

TEST_F(PryxControllerTest, CanQuitRefusesWhileTheModelIsBusy)
{
    ASSERT_EQ(controller->StartupController(), pz::Result_Success);
    auto* model = controller->GetModelController();
    {
        const pryx::ModelController::BusyScope busy(*model);
        const pryx::ModelController::BusyScope nested(*model);
        EXPECT_FALSE(controller->CanQuit());
        EXPECT_FALSE(controller->GetZBXController()->IsShuttingDown());
    }
    EXPECT_TRUE(controller->CanQuit());
    EXPECT_TRUE(controller->GetZBXController()->IsShuttingDown());
}

TEST_F(PryxControllerTest, ShutdownOfANeverSavedDocumentKeepsTheLastProject)
{
    auto* config = pryx::GetAppConfig();
    const std::string last = "/nowhere/Last." + config->GetProjectFileExtension().toStdString();
    config->SetLastProjectPath(last);
    ASSERT_EQ(config->GetLastProjectPath(), last);
    ASSERT_EQ(controller->StartupController(), pz::Result_Success);
    controller->Shutdown();
    EXPECT_EQ(config->GetLastProjectPath(), last);
}

TEST_F(PryxControllerTest, ShutdownStoresTheProcessArchitecture)
{
    ASSERT_EQ(controller->StartupController(), pz::Result_Success);
    const auto modeText = controller->GetAppController()->GetAppModeText();
    controller->Shutdown();

    juce::String description;
    EXPECT_EQ(pryx::GetAppConfig()->GetLastProcessArchitecture(description), 0);
    EXPECT_EQ(description, modeText);
}

struct ControllerHintRecorder : pz::Utils::Listener<pryx::EControllerHint>
{
    ControllerHintRecorder() : pz::Utils::Listener<pryx::EControllerHint>(DeliveryDirect) {}
    void onNotification(const pz::Utils::Notification<pryx::EControllerHint>& n) override { hints.push_back(n.hint); }
    std::vector<pryx::EControllerHint> hints;
};

TEST_F(PryxControllerTest, OnlyASuccessfulFinishedDownloadEndsATransfer)
{
    ASSERT_EQ(controller->StartupController(), pz::Result_Success);
    ControllerHintRecorder recorder;
    controller->AddListener(&recorder);

    using pz::Features::Download::DownloadActivityData;
    const struct
    {
        pz::Features::Download::DownloadManagerHint hint;
        int status;
        bool ends;
    } cases[] = { { pz::Features::Download::DownloadManagerHint_Finished, 1, true },
                  { pz::Features::Download::DownloadManagerHint_Finished, 0, false },
                  { pz::Features::Download::DownloadManagerHint_Progress, 1, false } };
    for (const auto& c : cases)
    {
        recorder.hints.clear();
        controller->GetDownloadManager()->Broadcast(c.hint, DownloadActivityData { c.status, 0 });
        EXPECT_EQ(recorder.hints.size(), c.ends ? 1u : 0u) << "hint " << c.hint << " status " << c.status;
    }

    recorder.hints.clear();
    controller->RemoveListener(&recorder);
    controller->Notify(pryx::EControllerHint_TransferEnded, {});
    EXPECT_TRUE(recorder.hints.empty());
}

TEST_F(PryxControllerTest, ModelControllerRefusesDocumentsBeforeControllersExist)
{
    pryx::ModelController early(*controller);
    EXPECT_EQ(early.NewProject(), pz::Result_State);
    EXPECT_EQ(early.GetDocument(), nullptr);
    EXPECT_FALSE(early.IsReady());
}
} // namespace

namespace
{
juce::File UserSettingsFile()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    return juce::File(juce::String(configHome != nullptr ? configHome : "")).getChildFile("Quarlon/Ostra/Ostra.settings");
}

struct AccountSeedCase
{
    const char* name;
    const char* token;
    const char* userName;
    const char* userId;
    bool signedIn;
};

void PrintTo(const AccountSeedCase& c, std::ostream* os) { *os << c.name; }

class PryxControllerAccountSeed : public PryxControllerTest, public ::testing::WithParamInterface<AccountSeedCase>
{
protected:
    void TearDown() override
    {
        // The settings file and the protected store outlive this test; leave no account behind.
        auto* config = pryx::GetAppConfig();
        config->SetApiRefreshToken("");
        config->SetUserName("");
        config->SetUserId("");
        config->SetLoginFlow(1);
        PryxControllerTest::TearDown();
    }
};
} // namespace

TEST_P(PryxControllerAccountSeed, TheStoredAccountReachesTheWebClientAndTheTokenStaysOutOfTheSettingsFile)
{
    const auto& seed = GetParam();
    auto* config = pryx::GetAppConfig();
    config->SetApiRefreshToken(seed.token);
    config->SetUserName(seed.userName);
    config->SetUserId(seed.userId);
    config->SetLoginFlow(0);

    // The next run starts from what this one saved.
    controller.reset();
    auto& client = pz::ZBAPI::ApiClient::GetInstance();
    client.SetRefreshToken("left over from before");
    client.SetLoginFlow(1);
    controller = std::make_unique<pryx::PryxController>();

    EXPECT_EQ(client.GetProductId(), "quarlon_ostra");
    EXPECT_EQ(client.GetProductCode(), config->GetProductCode());
    EXPECT_FALSE(client.GetProductCode().empty());
    EXPECT_EQ(client.GetLoginFlow(), 0);
    EXPECT_EQ(client.GetRefreshToken(), seed.token);
    EXPECT_EQ(client.IsSignedIn(), seed.signedIn);
    EXPECT_EQ(client.GetUserName(), seed.userName);
    EXPECT_EQ(client.GetUserId(), seed.userId);

    // Ending the run saves the settings file.
    controller.reset();

    const auto settings = UserSettingsFile().loadFileAsString();
    ASSERT_TRUE(settings.contains("LoginFlow"));
    if (*seed.userName != 0)
    {
        EXPECT_TRUE(settings.contains(seed.userName));
    }
    if (*seed.token != 0)
    {
        EXPECT_FALSE(settings.contains(seed.token));
    }

    controller = std::make_unique<pryx::PryxController>();
}

INSTANTIATE_TEST_SUITE_P(Accounts, PryxControllerAccountSeed,
                         ::testing::Values(AccountSeedCase { "SignedIn", "rt-8f3b1c7e-secret", "Ada Lovelace", "user-42", true },
                                           AccountSeedCase { "NeverSignedIn", "", "", "", false }),
                         [](const ::testing::TestParamInfo<AccountSeedCase>& info) { return std::string(info.param.name); });

namespace
{
// Sets raw values in the per-user settings file while no controller runs; an empty value removes.
void EditUserSettings(const std::map<juce::String, juce::String>& values)
{
    const auto file = UserSettingsFile();
    auto doc = juce::parseXMLIfTagMatches(file, "PROPERTIES");
    if (doc == nullptr)
        doc = std::make_unique<juce::XmlElement>("PROPERTIES");
    for (const auto& [key, value] : values)
    {
        for (auto* e = doc->getFirstChildElement(); e != nullptr;)
        {
            auto* next = e->getNextElement();
            if (e->hasTagName("VALUE") && e->getStringAttribute("name") == key)
                doc->removeChildElement(e, true);
            e = next;
        }
        if (value.isNotEmpty())
        {
            auto* e = doc->createNewChildElement("VALUE");
            e->setAttribute("name", key);
            e->setAttribute("val", value);
        }
    }
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE(doc->writeTo(file, {}));
}

struct ClientKeyCase
{
    const char* name;
    const char* productionKey;
    const char* testKey;
    const char* useTestEndpoints;
    const char* expected;
};

void PrintTo(const ClientKeyCase& c, std::ostream* os) { *os << c.name; }

class PryxControllerClientKey : public PryxControllerTest, public ::testing::WithParamInterface<ClientKeyCase>
{
protected:
    void TearDown() override
    {
        PryxControllerTest::TearDown();
        EditUserSettings({ { "ApiClientKey", "" }, { "ApiClientKeyTest", "" }, { "UseTestEndpoints", "" } });
        auto& client = pz::ZBAPI::ApiClient::GetInstance();
        client.SetUseTestRestEndpoints(false);
        client.SetUseTestAccountsEndpoint(false);
    }
};
} // namespace

TEST_P(PryxControllerClientKey, TheStoredKeyOfTheEndpointsInUseReachesTheWebClient)
{
    const auto& c = GetParam();
    controller.reset();
    EditUserSettings({ { "ApiClientKey", c.productionKey }, { "ApiClientKeyTest", c.testKey }, { "UseTestEndpoints", c.useTestEndpoints } });
    auto& client = pz::ZBAPI::ApiClient::GetInstance();
    client.SetClientKey("left over from before");

    controller = std::make_unique<pryx::PryxController>();
    EXPECT_EQ(client.GetClientKey(), c.expected);
    EXPECT_EQ(pryx::GetAppConfig()->GetApiClientKey(client.GetUseTestRestEndpoints()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PryxControllerClientKey,
    ::testing::Values(ClientKeyCase { "Absent", "", "", "", "" },
                      ClientKeyCase { "Production", "prod-key-1", "test-key-2", "", "prod-key-1" },
                      ClientKeyCase { "TestService", "prod-key-1", "test-key-2", "4", "test-key-2" },
                      ClientKeyCase { "TestServiceWithoutItsKey", "prod-key-1", "", "4", "" },
                      ClientKeyCase { "OtherTestSwitchesKeepProduction", "prod-key-1", "test-key-2", "8", "prod-key-1" }),
    [](const ::testing::TestParamInfo<ClientKeyCase>& info) { return std::string(info.param.name); });

TEST_F(PryxControllerTest, StartupListensToTheOnlineServicesAndShutdownLetsGo)
{
    auto& client = pz::ZBAPI::ApiClient::GetInstance();
    auto& updates = pz::Features::UpdateManager::GetInstance();
    EXPECT_FALSE(client.HasLoginStateListener(controller.get()));

    ASSERT_EQ(controller->StartupController(), pz::Result_Success);
    EXPECT_TRUE(client.HasLoginStateListener(controller.get()));
    EXPECT_TRUE(client.HasProgressListener(controller.get()));
    EXPECT_TRUE(updates.HasListener(controller.get()));
    ASSERT_NE(controller->GetDownloadManager(), nullptr);
    EXPECT_EQ(updates.GetDownloadManager(), controller->GetDownloadManager());

    controller->Shutdown();
    EXPECT_FALSE(client.HasLoginStateListener(controller.get()));
    EXPECT_FALSE(client.HasProgressListener(controller.get()));
    EXPECT_FALSE(updates.HasListener(controller.get()));
    EXPECT_EQ(updates.GetDownloadManager(), nullptr);
}

TEST_F(PryxControllerTest, TheDestructorLetsGoOfTheOnlineServicesEvenWithoutShutdown)
{
    const auto* login = static_cast<pz::ZBAPI::ApiClient::IZBAPILoginStateListener*>(controller.get());
    const auto* update = static_cast<pz::Features::UpdateManager::UpdateManagerListener*>(controller.get());
    ASSERT_EQ(controller->StartupController(), pz::Result_Success);

    controller.reset();
    EXPECT_FALSE(pz::ZBAPI::ApiClient::GetInstance().HasLoginStateListener(login));
    EXPECT_FALSE(pz::Features::UpdateManager::GetInstance().HasListener(update));
    EXPECT_EQ(pz::Features::UpdateManager::GetInstance().GetDownloadManager(), nullptr);
}
