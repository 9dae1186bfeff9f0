#pragma once

// The document controller. Project loading and saving are not built yet: it keeps one open,
// empty, untitled placeholder document so the program has something to show, and it refuses
// to open project files (it says so on the log and answers Result_NotImpl).
#include "Controller/ControllerHints.h"
#include "Engine/Source/EngineController.h"
#include "PryxShared/Utils/Broadcaster.h"
#include "PryxShared/Utils/Result.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace pryx
{
class PryxController;

class ModelController : public IEngineListener, public pz::Utils::Broadcaster<EControllerHint>
{
public:
    explicit ModelController(PryxController& owner);
    ~ModelController() override;

    ModelController(const ModelController&) = delete;
    ModelController& operator=(const ModelController&) = delete;

    // Result_State until the top controller has created its controllers, or when the user keeps
    // the current document; otherwise replaces the current document by a new empty one.
    pz::Result NewDocument();
    // Not available yet: logs the request and answers Result_NotImpl; the current document stays.
    pz::Result OpenProject(const juce::String& path, bool addToRecent, const juce::Uuid& projectId, bool showProgress);
    // True when closing the current document may proceed (nothing unsaved to ask about).
    bool PromptToSaveChanges();

    bool IsDocumentOpen() const { return document != nullptr; }
    // A document exists and no busy scope is open.
    bool IsDocumentReady() const { return document != nullptr && busyCount < 1; }
    bool IsBusy() const { return busyCount > 0; }
    bool IsModified() const;
    // The file of the current document; empty for a document never saved.
    juce::String GetDocumentPath() const;

    // Counts the controller busy while it lives; scopes nest.
    class BusyScope
    {
    public:
        explicit BusyScope(ModelController& controller);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        ModelController& controller;
    };

    // Stops listening to the engine, remembers a saved document as the last project and closes it.
    void Shutdown();

    void OnEngineInitialized(bool initialized) override;

private:
    struct Document
    {
        juce::String name;
        juce::File file;
        juce::Uuid projectId;
        bool modified = false;
    };

    PryxController& owner;
    std::unique_ptr<Document> document;
    int busyCount = 0;
    bool engineReady = false;
};
} // namespace pryx
