#include "Controller/ModelController.h"

#include "Config/IAppConfig.h"
#include "Controller/PryxController.h"

namespace pryx
{
ModelController::ModelController(PryxController& ownerController) : owner(ownerController) {}

ModelController::~ModelController() = default;

pz::Result ModelController::NewDocument()
{
    if (! owner.AreControllersCreated() || ! PromptToSaveChanges())
        return pz::Result_State;

    auto created = std::make_unique<Document>();
    created->name = "Untitled";
    created->projectId = juce::Uuid();

    if (auto* engine = owner.GetEngineController())
    {
        const std::lock_guard<std::recursive_mutex> lock(engine->GetEngineMutex());
        document = std::move(created);
    }
    else
    {
        document = std::move(created);
    }
    return pz::Result_Success;
}

pz::Result ModelController::OpenProject(const juce::String& path, bool, const juce::Uuid&, bool)
{
    // Project files cannot be read yet; say what was asked so the request is not lost silently.
    juce::Logger::writeToLog("ModelController: cannot open project yet: " + path);
    return pz::Result_NotImpl;
}

bool ModelController::PromptToSaveChanges()
{
    // The placeholder document holds nothing that could be saved.
    return document == nullptr || ! document->modified;
}

bool ModelController::IsModified() const { return document != nullptr && document->modified; }

juce::String ModelController::GetDocumentPath() const
{
    return document != nullptr && document->file != juce::File() ? document->file.getFullPathName() : juce::String();
}

ModelController::BusyScope::BusyScope(ModelController& modelController) : controller(modelController)
{
    ++controller.busyCount;
}

ModelController::BusyScope::~BusyScope() { --controller.busyCount; }

void ModelController::Shutdown()
{
    if (auto* engine = owner.GetEngineController())
    {
        const std::lock_guard<std::recursive_mutex> lock(engine->GetEngineMutex());
        engine->RemoveEngineListener(this);
    }

    if (document != nullptr && ! IsBusy() && document->file.existsAsFile())
    {
        pryx::GetAppConfig()->SetLastProjectPath(document->file.getFullPathName().toStdString());
        pryx::GetAppConfig()->SetLastProjectUuid(document->projectId);
    }
    document.reset();
}

void ModelController::OnEngineInitialized(bool initialized) { engineReady = initialized; }
} // namespace pryx
