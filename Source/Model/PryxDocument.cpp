#include "Model/PryxDocument.h"

#include "Engine/Source/IProcessorGraph.h"
#include "Engine/Source/MetronomeProcessorSource.h"
#include "Engine/Source/Processor.h"
#include "PryxShared/Platform/FileReplace.h"
#include "Time/ITimeManager.h"
#include "Time/Transport.h"
#include "UlvoPersistLog.h"
#include "UlvoPersistTOC.h"

#include <cstdlib>
#include <ctime>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Model/PryxDocument";
constexpr const char* PersistName = "pryx::PryxDocument::Persist";
constexpr uint32_t DocumentKind = pz::UlvoPersist::MakeChunkId("docu");

bool HasExtension(const juce::File& file, const char* extension)
{
    return file.getFileExtension().equalsIgnoreCase(juce::String(".") + extension);
}

bool IsErrorIgnoring(const juce::File& file)
{
    return HasExtension(file, "zbx") || HasExtension(file, "qxf") || HasExtension(file, "ml");
}

int64_t NowMilliseconds()
{
    return juce::Time::currentTimeMillis();
}

// The identifier stored in the folder's "meta.json": the project's own when the file is missing
// or unreadable, the null identifier when the key is missing.
juce::Uuid StoredProjectId(const juce::File& folder, const juce::Uuid& own)
{
    const juce::File meta = folder.getChildFile("meta.json");
    if (!meta.existsAsFile())
        return own;
    const juce::var parsed = juce::JSON::parse(meta.loadFileAsString());
    if (parsed.isVoid())
        return own;
    const juce::String text = parsed.getProperty("ProjectUuid", juce::var()).toString();
    return text.isEmpty() ? juce::Uuid::null() : juce::Uuid(text);
}

bool WriteMeta(const juce::File& folder, const juce::Uuid& id)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty("ProjectUuid", id.toDashedString());
    const juce::File meta = folder.getChildFile("meta.json");
    const juce::String text = juce::JSON::toString(juce::var(object.release()));
    // Every save of a project writes the same text; rewriting it would cost two more syncs to disk.
    if (meta.existsAsFile() && meta.getSize() == static_cast<int64_t>(text.getNumBytesAsUTF8()) && meta.loadFileAsString() == text)
        return true;
    return pz::Platform::FileReplace::ReplaceFileText(meta, text);
}

bool MakeFolder(const juce::File& folder)
{
    return folder.isDirectory() || folder.createDirectory().wasOk();
}

// What the time model asks for the tempo parameter by the tempo envelope's empty id: the
// metronome's own tempo, found by its full id, or a tempo of the holder's own without a metronome.
class TempoHolder final : public Processor
{
public:
    TempoHolder(IEngineController& engine, std::shared_ptr<MetronomeProcessorSource> metronomeToUse)
        : Processor(engine), metronome(std::move(metronomeToUse))
    {
        ProcessorParameterInfo info;
        info.name = "Tempo";
        info.minimum = 20.0;
        info.maximum = 300.0;
        info.defaultValue = TimeModel::DefaultTempo;
        info.step = 0.01;
        tempo = std::make_shared<ProcessorParameter>(TimeModel::TempoParameterId(), info, TimeModel::DefaultTempo);
    }
    std::shared_ptr<IProcessorParameter> FindParameter(const UPID& upid, bool ignoreDisplayText) const override
    {
        if (metronome != nullptr)
        {
            const auto own = metronome->GetTempoParameter();
            return upid.Equals(TimeModel::TempoParameterId(), ignoreDisplayText) && own != nullptr
                     ? metronome->FindParameter(own->getUPID(), false)
                     : nullptr;
        }
        return FindInList({ tempo }, upid, ignoreDisplayText);
    }

private:
    std::shared_ptr<MetronomeProcessorSource> metronome;
    // Only without a metronome.
    std::shared_ptr<ProcessorParameter> tempo;
};

std::shared_ptr<MetronomeProcessorSource> MakeMetronome(IEngineController* engine, IProcessorGraph* graph, int64_t& id)
{
    if (graph != nullptr)
    {
        id = graph->AllocateProcessorId();
        return graph->CreateMetronomeProcessorSource(id);
    }
    return engine != nullptr ? std::make_shared<MetronomeProcessorSource>(*engine) : nullptr;
}
} // namespace

// The metronome's place in the project file when there is no engine, and so no metronome: the
// chunk carries no fields; on load its body is skipped.
class DocumentFileParts::MetronomeChunk final : public pz::UlvoPersist::UlvoPersistObject<MetronomeChunk>
{
public:
    static constexpr const char* PersistClassName = "pryx::MetronomeProcessorSource";
    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("mtps"); }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX&) override
    {
        return version == 0 ? pz::Result_Success : pz::Result_Error;
    }
};

DocumentFileParts::DocumentFileParts(ITimeManager& timeManagerToUse, IEngineController* engine,
                                     std::shared_ptr<IProcessorGraph> graphToUse)
    : emptyMetronomeChunk(std::make_unique<MetronomeChunk>()),
      graph(std::move(graphToUse)),
      metronome(MakeMetronome(graph != nullptr ? graph->GetEngineController() : engine, graph.get(), metronomeId)),
      tempoProcessor(engine != nullptr ? std::make_shared<TempoHolder>(*engine, metronome) : nullptr),
      timeModel(timeManagerToUse)
{
    timeModel.SetTempoProcessor(tempoProcessor);
}

DocumentFileParts::~DocumentFileParts()
{
    if (graph != nullptr && metronome != nullptr && graph->FindProcessor(metronomeId) == metronome)
        graph->RemoveProcessor(metronomeId);
}

pz::UlvoPersist::UlvoPersistStream& DocumentFileParts::GetMetronomePersist()
{
    if (metronome != nullptr)
        return *metronome->GetPersistObject();
    return *emptyMetronomeChunk;
}

void DocumentFileParts::AttachTransport(Transport* transportToUse)
{
    if (transportToUse == nullptr && transport != nullptr)
    {
        now = transport->GetTime(0);
        cycleActive = transport->IsLoopEnabled();
        cycleStart = transport->GetLoopStart();
        cycleEnd = transport->GetLoopEnd();
    }
    transport = transportToUse;
    if (transport != nullptr)
    {
        SetNowTime(now);
        SetCycleActive(cycleActive);
        SetCycleRange(cycleStart, cycleEnd);
    }
}

bool DocumentFileParts::GetStartTempoAndMeter(double& beatsPerMinute, int32_t& numerator, int32_t& beatCode)
{
    beatsPerMinute = timeModel.GetTempoMap().GetSegmentAtSamples(0).bpm;
    const auto& signature = timeModel.GetMeterMap().GetEntryAtSamples(0).signature;
    numerator = signature.GetNumerator();
    beatCode = signature.GetBeatCode();
    return true;
}

Time DocumentFileParts::GetNowTime() { return transport != nullptr ? transport->GetTime(0) : now; }

void DocumentFileParts::SetNowTime(const Time& time)
{
    if (transport != nullptr)
        transport->Locate(time, 1, false, false, false);
    else
        now = time;
}

bool DocumentFileParts::GetCycleActive() { return transport != nullptr ? transport->IsLoopEnabled() : cycleActive; }

void DocumentFileParts::SetCycleActive(bool active)
{
    if (transport != nullptr)
        transport->SetLoopEnabled(active);
    else
        cycleActive = active;
}

Time DocumentFileParts::GetCycleStart() { return transport != nullptr ? transport->GetLoopStart() : cycleStart; }

Time DocumentFileParts::GetCycleEnd() { return transport != nullptr ? transport->GetLoopEnd() : cycleEnd; }

void DocumentFileParts::SetCycleRange(const Time& start, const Time& end)
{
    if (transport != nullptr)
    {
        // Start first: a stored range is ordered, so the end then lands where it was.
        transport->SetLoopStart(start);
        transport->SetLoopEnd(end);
        return;
    }
    // Times of another kind wait for the time manager's conversion; micro-ticks are kept as read.
    cycleStart = start;
    cycleEnd = end;
}

// The application's services, with the file parts of one project.
class PryxDocument::Services final : public IProjectServices
{
public:
    Services(std::shared_ptr<IProjectServices> baseServices, DocumentFileParts& fileParts) : base(std::move(baseServices)), parts(fileParts) {}

    std::shared_ptr<IPryxTrack> CreateTrack(int32_t kind, std::shared_ptr<IProcessorGraph> g) override { return base->CreateTrack(kind, std::move(g)); }
    std::shared_ptr<IPryxTrack> CreateMasterBus(std::shared_ptr<IProcessorGraph> g, std::shared_ptr<MixerSource> mixer) override
    {
        return base->CreateMasterBus(std::move(g), std::move(mixer));
    }
    bool IsTrackNumberingIndexed() override { return base->IsTrackNumberingIndexed(); }
    bool IsDocumentChanged() override { return base->IsDocumentChanged(); }
    void SetDocumentChanged(bool changed) override { base->SetDocumentChanged(changed); }
    IProjectFileParts* GetFileParts() override { return &parts; }
    void SetLoadProgressText(const juce::String& text) override { base->SetLoadProgressText(text); }
    void SetLoadProgress(int64_t done, int64_t total) override { base->SetLoadProgress(done, total); }
    bool GetShowLanesWithActiveAutomation() override { return base->GetShowLanesWithActiveAutomation(); }
    void AttributesChanged() override { base->AttributesChanged(); }
    juce::String GetTrackTemplateExtension() override { return base->GetTrackTemplateExtension(); }

private:
    std::shared_ptr<IProjectServices> base;
    DocumentFileParts& parts;
};

PryxDocument::PryxDocument(std::shared_ptr<IProcessorGraph> processorGraph, ITimeManager& timeManagerToUse,
                           std::shared_ptr<IProjectServices> services, const juce::String& fileExtension,
                           const juce::String& fileWildcard, const juce::String& openFileDialogTitle,
                           const juce::String& saveFileDialogTitle, const juce::String& applicationName,
                           const juce::String& applicationVersion)
    : juce::FileBasedDocument(fileExtension, fileWildcard, openFileDialogTitle, saveFileDialogTitle),
      graph(std::move(processorGraph)),
      timeManager(timeManagerToUse),
      baseServices(services != nullptr ? std::move(services) : GetProjectServices())
{
    compatibility.Set(pz::UlvoPersist::UlvoDocCompatibility::CreatorCode, applicationName, applicationVersion,
                      CompatibilityVersion, CompatibilityVersion, CompatibilityVersion);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

PryxDocument::~PryxDocument()
{
    ReplaceProject({});
}

PryxDocument::Slot PryxDocument::MakeSlot()
{
    Slot slot;
    slot.parts = std::make_unique<DocumentFileParts>(timeManager, graph != nullptr ? graph->GetEngineController() : nullptr, graph);
    slot.project = std::make_unique<Project>(graph, std::make_shared<Services>(baseServices, *slot.parts));
    return slot;
}

void PryxDocument::ReplaceProject(Slot slot)
{
    // The old project goes before its file parts.
    current.project.reset();
    current.parts.reset();
    current = std::move(slot);
    if (graph != nullptr)
        graph->SetMasterProcessorId(current.project != nullptr ? current.project->GetMasterProcessorId() : -1);
}

void PryxDocument::NewProject(const juce::String& path)
{
    std::unique_lock<std::recursive_mutex> lock;
    if (graph != nullptr)
        lock = std::unique_lock<std::recursive_mutex>(graph->GetEngineMutex());
    ReplaceProject(MakeSlot());
    if (path.isNotEmpty())
        setFile(juce::File(path));
    else
        current.project->GetAttributes().SetName("New Project");
}

juce::String PryxDocument::getDocumentTitle()
{
    return current.project != nullptr ? juce::String::fromUTF8(current.project->GetAttributes().GetName().c_str()) : juce::String();
}

pz::Result PryxDocument::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
        return pz::Result_Error;
    if (exchangeProject == nullptr)
        return pz::Result_Param;
    pz::UlvoPersist::UlvoDocCompatibility stored(compatibility);
    if (const pz::Result r = ddx.Xfer(stored); r != pz::Result_Success)
    {
        pz::Error::LogResult(r, SourcePath, PersistName, __LINE__);
        if (!pz::UlvoPersist::KeepGoingOnError)
            return r;
    }
    if (!ddx.IsSaving())
    {
        if (const pz::Result r = stored.CheckCompatible(compatibility); r != pz::Result_Success)
        {
            pz::Error::LogResult(pz::UlvoPersist::UlvoDocCompatibility::ResultNotCompatible, SourcePath, PersistName, __LINE__);
            if (!pz::UlvoPersist::KeepGoingOnError)
                return pz::UlvoPersist::UlvoDocCompatibility::ResultNotCompatible;
        }
    }
    if (const pz::Result r = ddx.Xfer(exchangeProject->GetPersistObject()); r != pz::Result_Success)
    {
        pz::Error::LogResult(r, SourcePath, PersistName, __LINE__);
        if (!pz::UlvoPersist::KeepGoingOnError)
            return r;
    }
    return pz::Result_Success;
}

juce::File PryxDocument::MakeUniqueFile(const juce::File& file, const juce::File& baseFolder)
{
    juce::String name = file.getFileName();
    int64_t number = 0;
    const int open = name.lastIndexOfChar('(');
    const int close = name.lastIndexOfChar(')');
    if (open > 0 && close > open + 1)
    {
        number = name.substring(open + 1).initialSectionContainingOnly("0123456789").getLargeIntValue();
        name = name.substring(0, open) + name.substring(close + 1);
    }
    for (;;)
    {
        ++number;
        const juce::File candidate = baseFolder.getChildFile(name + "(" + juce::String(number) + ")");
        if (!candidate.exists())
            return candidate;
    }
}

juce::Result PryxDocument::saveDocument(const juce::File& file)
{
    pz::Result result = pz::Result_Error;
    try
    {
        result = SaveFile(file);
    }
    catch (...)
    {
        result = pz::Result_Error;
    }
    exchangeProject = nullptr;
    return result == pz::Result_Success ? juce::Result::ok() : juce::Result::fail(SaveFailedMessage);
}

pz::Result PryxDocument::SaveFile(const juce::File& file)
{
    if (current.project == nullptr || file.getFullPathName().isEmpty())
        return pz::Result_Param;
    Project& project = *current.project;
    auto& attributes = project.GetAttributes();
    juce::File target = file;
    juce::File folder = target.getParentDirectory();
    const juce::String name = target.getFileNameWithoutExtension();
    const juce::Uuid projectId = attributes.GetProjectUuid();

    // In place when the folder already is this project's folder, or the file is being overwritten,
    // or the folder is named after the file.
    bool inPlace = false;
    if (name != "*")
    {
        inPlace = (StoredProjectId(folder, projectId) == projectId && folder.getChildFile("Audio").isDirectory()
                   && folder.getChildFile("Images").isDirectory())
               || target.existsAsFile()
               || folder.getFullPathName().contains(juce::File::getSeparatorString() + name);
    }
    if (!inPlace)
    {
        juce::File projectFolder = folder.getChildFile(name);
        if (projectFolder.exists())
            projectFolder = MakeUniqueFile(projectFolder, folder);
        if (!MakeFolder(projectFolder))
            return pz::Result_NotWriteable;
        target = projectFolder.getChildFile(file.getFileName());
        folder = projectFolder;
    }
    if (!MakeFolder(folder.getChildFile("Audio")) || !MakeFolder(folder.getChildFile("Images")))
        return pz::Result_NotWriteable;

    project.SetProjectPath(target.getFullPathName());
    project.SetAudioFolder(folder.getChildFile("Audio").getFullPathName());
    // The snapshot in "Images" is taken by the attributes once a main window hands them its content.
    const juce::String projectName = juce::String::fromUTF8(attributes.GetName().c_str());
    if (projectName.isEmpty() || projectName.contains("New Project"))
        attributes.SetName(name.toStdString());
    attributes.SetModifiedOn(NowMilliseconds());

    // The stream writes beside the target and replaces it only once the whole file is written.
    pz::Result open = pz::Result_Error;
    pz::UlvoPersist::UlvoFileStreamTOC stream(target, true, DocumentKind, &open);
    if (open != pz::Result_Success)
        return open;
    exchangeProject = &project;
    if (const pz::Result r = SaveObject(&stream, true); r != pz::Result_Success)
        return r;
    if (viewStateExchange)
    {
        // A failed write is kept by the stream and fails the flush below.
        pz::UlvoPersist::UlvoPersistDDX ddx(&stream, true, true);
        viewStateExchange(ddx);
    }
    if (const pz::Result r = stream.Flush(); r != pz::Result_Success)
        return r;
    setFile(target);
    WriteMeta(folder, projectId);
    return pz::Result_Success;
}

juce::Result PryxDocument::loadDocument(const juce::File& file)
{
    pz::Result result = pz::Result_Error;
    Slot slot;
    try
    {
        slot = MakeSlot();
        result = LoadInto(file, slot);
    }
    catch (...)
    {
        result = pz::Result_Error;
    }
    exchangeProject = nullptr;
    if (result != pz::Result_Success)
    {
        // The open project stays; the half-read one goes, and the graph's master is the open one's.
        slot.project.reset();
        slot.parts.reset();
        if (graph != nullptr)
            graph->SetMasterProcessorId(current.project != nullptr ? current.project->GetMasterProcessorId() : -1);
        if (IsErrorIgnoring(file))
            return juce::Result::ok();
        if (result == pz::UlvoPersist::UlvoDocCompatibility::ResultNotCompatible)
            return juce::Result::fail(pz::UlvoPersist::UlvoDocCompatibility::NotCompatibleMessage);
        return juce::Result::fail(LoadFailedMessage);
    }
    if (!IsErrorIgnoring(file))
        slot.project->SetProjectPath(file.getFullPathName());
    if (!HasExtension(file, "qok"))
        slot.project->GetAttributes().SetModifiedOn(file.existsAsFile() ? file.getLastModificationTime().toMilliseconds() : 0);
    ReplaceProject(std::move(slot));
    return juce::Result::ok();
}

pz::Result PryxDocument::LoadInto(const juce::File& file, Slot& slot)
{
    pz::Result open = pz::Result_Error;
    pz::UlvoPersist::UlvoFileStreamTOC stream(file, false, DocumentKind, &open);
    if (open != pz::Result_Success)
        return open;
    if (HasExtension(file, "qop") || HasExtension(file, "qok"))
    {
        const juce::File audio = file.getParentDirectory().getChildFile("Audio");
        MakeFolder(audio);
        slot.project->SetAudioFolder(audio.getFullPathName());
    }
    exchangeProject = slot.project.get();
    if (const pz::Result r = Load(&stream); r != pz::Result_Success)
        return r;
    if (viewStateExchange)
    {
        // A missing, old or damaged layout leaves the views their defaults.
        pz::UlvoPersist::UlvoPersistDDX ddx(&stream, false, true);
        viewStateExchange(ddx);
    }
    return pz::Result_Success;
}
} // namespace pryx
