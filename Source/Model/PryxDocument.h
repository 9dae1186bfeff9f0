#pragma once

// The document behind an open project: owns the project, writes the project file into its project
// folder and reads it back.
#include "Model/IProjectFileParts.h"
#include "Model/Project.h"
#include "Time/TimeModel.h"
#include "UlvoDocCompatibility.h"
#include "UlvoPersistObject.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>
#include <mutex>

namespace pryx
{
class ITimeManager;
class IEngineController;
class IProcessorGraph;
class MetronomeProcessorSource;
class Processor;
class Transport;

// The project's file parts that the time side and the engine own: the time model, the metronome
// (whose chunk holds the project's tempo and meter settings) and the transport's now time and
// cycle. The times go to the transport once one is attached and are kept here until then.
class DocumentFileParts final : public IProjectFileParts
{
public:
    // The metronome is made by the graph's factory and filed there while these parts live; with
    // only an engine it is made unfiled. Without an engine there is no metronome and no tempo
    // parameter, and the metronome's chunk is written empty.
    DocumentFileParts(ITimeManager& timeManager, IEngineController* engine,
                      std::shared_ptr<IProcessorGraph> graph = nullptr);
    ~DocumentFileParts() override;

    pz::UlvoPersist::UlvoPersistStream& GetMetronomePersist() override;
    pz::UlvoPersist::UlvoPersistStream& GetTimeModelPersist() override { return timeModel; }
    TimeModel& GetTimeModel() { return timeModel; }
    std::shared_ptr<MetronomeProcessorSource> GetMetronome() const { return metronome; }
    int64_t GetMetronomeProcessorId() const override { return metronome != nullptr ? metronomeId : -1; }

    // The transport that holds the position and the cycle from now on; it takes over the values
    // kept so far. Null keeps them here again.
    void AttachTransport(Transport* transportToUse);

    Time GetNowTime() override;
    void SetNowTime(const Time& time) override;
    bool GetCycleActive() override;
    void SetCycleActive(bool active) override;
    Time GetCycleStart() override;
    Time GetCycleEnd() override;
    void SetCycleRange(const Time& start, const Time& end) override;
    void SetTempo(double beatsPerMinute) override { timeModel.SetTempo(beatsPerMinute); }
    bool GetStartTempoAndMeter(double& beatsPerMinute, int32_t& numerator, int32_t& beatCode) override;

private:
    class MetronomeChunk;

    std::unique_ptr<MetronomeChunk> emptyMetronomeChunk;
    std::shared_ptr<IProcessorGraph> graph;
    // Set while the metronome is made, so declared before it.
    int64_t metronomeId = -1;
    std::shared_ptr<MetronomeProcessorSource> metronome;
    // Holds the tempo parameter the time model's tempo automation drives.
    std::shared_ptr<Processor> tempoProcessor;
    TimeModel timeModel;
    Transport* transport = nullptr;
    Time now = Time::FromUTicks(0);
    bool cycleActive = false;
    Time cycleStart = Time::FromUTicks(0);
    Time cycleEnd = Time::FromUTicks(0);
};

class PryxDocument : public juce::FileBasedDocument,
                     public pz::UlvoPersist::UlvoPersistObject<PryxDocument>
{
public:
    static constexpr const char* PersistClassName = "pryx::PryxDocument";
    static constexpr const char* SaveFailedMessage = "Error: Unable to save project!";
    static constexpr const char* LoadFailedMessage = "Error: Unable to load project";
    static constexpr const char* CompatibilityVersion = "1.41.0.0";

    PryxDocument(std::shared_ptr<IProcessorGraph> graph, ITimeManager& timeManager, std::shared_ptr<IProjectServices> services,
                 const juce::String& fileExtension, const juce::String& fileWildcard, const juce::String& openFileDialogTitle,
                 const juce::String& saveFileDialogTitle, const juce::String& applicationName, const juce::String& applicationVersion);
    ~PryxDocument() override;

    PryxDocument(const PryxDocument&) = delete;
    PryxDocument& operator=(const PryxDocument&) = delete;

    // Replaces the project by a fresh one under the engine lock; a non-empty path becomes the file.
    void NewProject(const juce::String& path);
    // Null before a project is made.
    Project* GetProject() const { return current.project.get(); }
    // The open project's file parts; null without a project.
    DocumentFileParts* GetFileParts() const { return current.parts.get(); }
    const pz::UlvoPersist::UlvoDocCompatibility& GetCompatibility() const { return compatibility; }

    juce::String getDocumentTitle() override;
    juce::Result loadDocument(const juce::File& file) override;
    juce::Result saveDocument(const juce::File& file) override;
    juce::File getLastDocumentOpened() override { return {}; }
    void setLastDocumentOpened(const juce::File&) override {}

    // Writes and reads the views' layout after the document's own chunk; the model knows no views,
    // so the owner hands it in. Its result is not the document's: a missing layout is no error.
    using ViewStateExchange = std::function<pz::Result(pz::UlvoPersist::UlvoPersistDDX&)>;
    void SetViewStateExchange(ViewStateExchange exchange) { viewStateExchange = std::move(exchange); }

    // A path in baseFolder at which nothing exists: the file's name with "(n)" for the first free n.
    static juce::File MakeUniqueFile(const juce::File& file, const juce::File& baseFolder);

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("docu"); }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    class Services;
    // A project with its own file parts; a load fills a fresh one and only a complete load replaces
    // the open one.
    struct Slot
    {
        std::unique_ptr<DocumentFileParts> parts;
        std::unique_ptr<Project> project;
    };

    Slot MakeSlot();
    void ReplaceProject(Slot slot);
    pz::Result SaveFile(const juce::File& target);
    pz::Result LoadInto(const juce::File& file, Slot& slot);

    std::shared_ptr<IProcessorGraph> graph;
    ITimeManager& timeManager;
    std::shared_ptr<IProjectServices> baseServices;
    pz::UlvoPersist::UlvoDocCompatibility compatibility;
    Slot current;
    // The project Persist exchanges: the open one, or the one a load is filling.
    Project* exchangeProject = nullptr;
    ViewStateExchange viewStateExchange;
};
} // namespace pryx
