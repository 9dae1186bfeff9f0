#include "Engine/Source/ProcessorGraph.h"

#include "Engine/Source/AudioRecorderSource.h"
#include "Engine/Source/AudioTrackSource.h"
#include "Engine/Source/DSPProcessor.h"
#include "Engine/Source/DeviceManager.h"
#include "Engine/Source/IEngineController.h"
#include "Engine/Source/MetronomeProcessorSource.h"
#include "Engine/Source/MidiTrackSource.h"
#include "Engine/Source/MixerSource.h"
#include "Engine/Source/Processor.h"
#include "Engine/Source/ProcessorPin.h"
#include "Engine/Source/ProcessorSink.h"
#include "Engine/Source/VirtualMidiControllerProcessor.h"

#include <algorithm>
#include <vector>

namespace pryx
{
namespace
{
// The processor an output pin's connection leads to, or null when that pin is gone.
template <typename WeakPin>
Processor* ConnectedProcessor(const WeakPin& weak)
{
    auto pin = weak.lock();
    return pin != nullptr ? pin->GetProcessor() : nullptr;
}
} // namespace

ProcessorGraph::ProcessorGraph(IEngineController& engineController)
    : engine(&engineController), audioSetup(engineController.GetAudioSetup())
{
    // Never creates the device manager: a graph in a test or a bounce needs none.
    if (auto* devices = DeviceManager::GetExistingInstance())
        devices->AddListener(this);
}

ProcessorGraph::~ProcessorGraph()
{
    if (auto* devices = DeviceManager::GetExistingInstance())
        devices->RemoveListener(this);
    if (initialized.load())
    {
        std::scoped_lock lock(GetEngineMutex());
        initialized = false;
        for (auto& [id, processor] : processors)
            processor->Uninitialize();
    }
    sink.reset();
    processors.clear();
}

std::recursive_mutex& ProcessorGraph::GetEngineMutex()
{
    return engine->GetEngineMutex();
}

int64_t ProcessorGraph::AllocateProcessorId()
{
    return idCounter++;
}

template <typename T>
std::shared_ptr<T> ProcessorGraph::File(int64_t id, std::shared_ptr<T> processor)
{
    processor->SetId(id);
    processor->SetAudioSetup(audioSetup);
    AddProcessor(id, processor);
    return processor;
}

std::shared_ptr<AudioTrackSource> ProcessorGraph::CreateAudioTrackSource(int64_t id)
{
    std::scoped_lock lock(GetEngineMutex());
    return File(id, std::make_shared<AudioTrackSource>(*engine, id));
}

std::shared_ptr<AudioTrackSource> ProcessorGraph::CreateAudioTrackSource(int64_t id, const AudioTrackSource& source)
{
    std::scoped_lock lock(GetEngineMutex());
    return File(id, std::make_shared<AudioTrackSource>(source, false));
}

std::shared_ptr<MidiTrackSource> ProcessorGraph::CreateMidiTrackSource(int64_t id)
{
    std::scoped_lock lock(GetEngineMutex());
    return File(id, std::make_shared<MidiTrackSource>(*engine, id));
}

std::shared_ptr<MidiTrackSource> ProcessorGraph::CreateMidiTrackSource(int64_t id, const MidiTrackSource& source)
{
    std::scoped_lock lock(GetEngineMutex());
    return File(id, std::make_shared<MidiTrackSource>(source, false));
}

std::shared_ptr<MixerSource> ProcessorGraph::CreateMixerSource(int64_t id, int inputCount, int outputCount)
{
    std::scoped_lock lock(GetEngineMutex());
    return File(id, std::make_shared<MixerSource>(inputCount, outputCount, *engine));
}

std::shared_ptr<MixerSource> ProcessorGraph::CreateMixerSource(int64_t id, const MixerSource& source)
{
    std::scoped_lock lock(GetEngineMutex());
    return File(id, std::make_shared<MixerSource>(source, false));
}

std::shared_ptr<AudioRecorderSource> ProcessorGraph::CreateAudioRecorderSource(int64_t id)
{
    std::scoped_lock lock(GetEngineMutex());
    auto recorder = std::make_shared<AudioRecorderSource>(*engine);
    recorder->SetRecorder(true);
    return File(id, std::move(recorder));
}

std::shared_ptr<AudioRecorderSource> ProcessorGraph::CreateAudioRecorderSource(int64_t id,
                                                                               const AudioRecorderSource& source)
{
    std::scoped_lock lock(GetEngineMutex());
    auto recorder = std::make_shared<AudioRecorderSource>(source);
    recorder->SetRecorder(true);
    return File(id, std::move(recorder));
}

std::shared_ptr<ProcessorSink> ProcessorGraph::CreateProcessorSink(int64_t id)
{
    std::scoped_lock lock(GetEngineMutex());
    sink = File(id, std::make_shared<ProcessorSink>(*engine, id));
    RefreshRenderPlan();
    return sink;
}

std::shared_ptr<MetronomeProcessorSource> ProcessorGraph::CreateMetronomeProcessorSource(int64_t id)
{
    std::scoped_lock lock(GetEngineMutex());
    auto metronome = std::make_shared<MetronomeProcessorSource>(*engine);
    // Its own SetAudioSetup sizes the click buffer only when the set-up differs.
    metronome->SetAudioSetup(audioSetup);
    metronome->SetMetronome(true);
    AddProcessor(id, metronome);
    return metronome;
}

std::shared_ptr<VirtualMidiControllerProcessor> ProcessorGraph::CreateVirtualMidiControllerProcessor(int64_t id)
{
    std::scoped_lock lock(GetEngineMutex());
    return File(id, std::make_shared<VirtualMidiControllerProcessor>(*engine));
}

pz::Result ProcessorGraph::Connect(int64_t source, int outputPin, int64_t destination, int inputPin, bool createPins)
{
    if (source == destination)
        return pz::Result_Error;
    auto from = FindProcessor(source);
    auto to = FindProcessor(destination);
    if (from == nullptr || to == nullptr)
        return pz::Result_Error;
    // Effects, instruments, chains and racks (DSPProcessor) render inside a chain, which hands
    // them its block: they never gather input pins nor run the prepare and finish stages for what
    // feeds them, so wired here they would render silence. Refused with 7, no pin added.
    if (dynamic_cast<DSPProcessor*>(from.get()) != nullptr || dynamic_cast<DSPProcessor*>(to.get()) != nullptr)
        return pz::Result_Interface;

    std::scoped_lock lock(GetEngineMutex());
    if (createPins)
    {
        // No pin can be made for a negative index.
        if (outputPin < 0 || inputPin < 0)
            return pz::Result_Error;
        while (to->GetPinCount(true) <= inputPin)
            to->AddInputPin(nullptr);
        while (from->GetPinCount(false) <= outputPin)
            from->AddOutputPin(nullptr);
    }
    else if (from->GetOutputPin(outputPin) == nullptr || to->GetInputPin(inputPin) == nullptr)
    {
        // A missing pin is reported rather than answered as a connection made.
        return pz::Result_OutOfRange;
    }
    from->Connect(to.get(), inputPin, false, outputPin);
    to->Connect(from.get(), outputPin, true, inputPin);
    from->SetAudioSetup(AudioSetup(to->GetAudioSetup()));
    dirty = true;
    RefreshRenderPlan();
    return pz::Result_Success;
}

pz::Result ProcessorGraph::Disconnect(int64_t source, int outputPin, int64_t destination, int inputPin)
{
    std::scoped_lock lock(GetEngineMutex());
    auto from = FindProcessor(source);
    auto to = FindProcessor(destination);
    if (from == nullptr || to == nullptr)
        return pz::Result_Error;
    const pz::Result fromResult = from->Disconnect(to.get(), inputPin, false, outputPin);
    const pz::Result toResult = to->Disconnect(from.get(), outputPin, true, inputPin);
    // Nothing was connected there: say so instead of reporting a change.
    if (fromResult != pz::Result_Success && toResult != pz::Result_Success)
        return pz::Result_NotFound;
    dirty = true;
    RefreshRenderPlan();
    return pz::Result_Success;
}

bool ProcessorGraph::IsConnected(int64_t source, int outputPin, int64_t destination, int inputPin) const
{
    auto from = FindProcessor(source);
    auto to = FindProcessor(destination);
    if (from == nullptr || to == nullptr)
        return false;
    auto out = from->GetOutputPin(outputPin);
    auto in = to->GetInputPin(inputPin);
    if (out == nullptr || in == nullptr)
        return false;
    for (const auto& weak : out->GetConnections())
        if (auto pin = weak.lock(); pin != nullptr && pin.get() == in.get())
            return true;
    return false;
}

bool ProcessorGraph::IsFeedbackConnection(int64_t source, int64_t destination) const
{
    auto start = FindProcessor(destination);
    if (start == nullptr || FindProcessor(source) == nullptr)
        return false;
    std::set<int64_t> visited;
    std::vector<Processor*> pending { start.get() };
    // Depth first, in pin and connection order.
    while (!pending.empty())
    {
        Processor* current = pending.back();
        pending.pop_back();
        std::vector<Processor*> next;
        for (const auto& out : current->GetOutputPins())
            for (const auto& weak : out->GetConnections())
                if (Processor* p = ConnectedProcessor(weak); p != nullptr && visited.insert(p->GetId()).second)
                {
                    if (p->GetId() == source)
                        return true;
                    next.push_back(p);
                }
        pending.insert(pending.end(), next.rbegin(), next.rend());
    }
    return false;
}

bool ProcessorGraph::IsOutputConnected(int64_t source, int outputPin) const
{
    auto from = FindProcessor(source);
    auto out = from != nullptr ? from->GetOutputPin(outputPin) : nullptr;
    return out != nullptr && out->IsConnected();
}

std::vector<int64_t> ProcessorGraph::GetDestinations(int64_t source) const
{
    std::vector<int64_t> result;
    auto from = FindProcessor(source);
    if (from == nullptr)
        return result;
    for (const auto& out : from->GetOutputPins())
        for (const auto& weak : out->GetConnections())
            if (Processor* p = ConnectedProcessor(weak);
                p != nullptr && std::find(result.begin(), result.end(), p->GetId()) == result.end())
                result.push_back(p->GetId());
    return result;
}

std::shared_ptr<Processor> ProcessorGraph::FindProcessor(int64_t id) const
{
    const auto it = processors.find(id);
    return it != processors.end() ? it->second : nullptr;
}

pz::Result ProcessorGraph::AddProcessor(int64_t id, std::shared_ptr<Processor> processor)
{
    // Every walk over the processors relies on none being null.
    if (processor == nullptr)
        return pz::Result_Param;
    std::scoped_lock lock(GetEngineMutex());
    processors[id] = std::move(processor);
    // Ids filed from outside (a loaded project) are never handed out again.
    idCounter = std::max(idCounter, id + 1);
    return pz::Result_Success;
}

pz::Result ProcessorGraph::AddProcessor(std::shared_ptr<Processor> processor)
{
    if (processor == nullptr)
        return pz::Result_Param;
    std::scoped_lock lock(GetEngineMutex());
    const int64_t id = processor->GetId();
    if (processors.count(id) != 0)
        return pz::Result_Duplicate;
    return AddProcessor(id, std::move(processor));
}

pz::Result ProcessorGraph::RemoveProcessor(int64_t id)
{
    std::scoped_lock lock(GetEngineMutex());
    const auto it = processors.find(id);
    if (it == processors.end())
        return pz::Result_NotFound;
    // A processor that left the graph must not be pulled any more, although its track may keep it.
    DisconnectAll(*it->second);
    processors.erase(it);
    RefreshRenderPlan();
    return pz::Result_Success;
}

void ProcessorGraph::DisconnectAll(Processor& processor)
{
    bool changed = false;
    for (int in = 0; in < processor.GetPinCount(true); ++in)
    {
        // Copies: disconnecting edits the lists.
        const auto connections = processor.GetInputPin(in)->GetConnections();
        for (const auto& weak : connections)
            if (auto pin = weak.lock(); pin != nullptr && pin->GetProcessor() != nullptr)
            {
                Processor& upstream = *pin->GetProcessor();
                const int out = upstream.IndexOfOutputPin(static_cast<ProcessorOutputPin*>(pin.get()));
                upstream.Disconnect(&processor, in, false, out);
                processor.Disconnect(&upstream, out, true, in);
                changed = true;
            }
    }
    for (int out = 0; out < processor.GetPinCount(false); ++out)
    {
        const auto connections = processor.GetOutputPin(out)->GetConnections();
        for (const auto& weak : connections)
            if (auto pin = weak.lock(); pin != nullptr && pin->GetProcessor() != nullptr)
            {
                Processor& downstream = *pin->GetProcessor();
                const int in = downstream.IndexOfInputPin(static_cast<ProcessorInputPin*>(pin.get()));
                processor.Disconnect(&downstream, in, false, out);
                downstream.Disconnect(&processor, out, true, in);
                changed = true;
            }
    }
    if (changed)
    {
        dirty = true;
        soloDirty = true;
    }
}

IProcessorGraph::ProcessorMap ProcessorGraph::GetProcessors() const
{
    return processors;
}

pz::Result ProcessorGraph::SetAudioSetup(const AudioSetup& setup)
{
    std::scoped_lock lock(GetEngineMutex());
    if (setup == audioSetup)
        return pz::Result_Success;
    // The sink spreads it upstream through its pins.
    if (sink != nullptr)
        sink->SetAudioSetup(setup);
    else
        for (auto& [id, processor] : processors)
            processor->SetAudioSetup(setup);
    audioSetup = setup;
    return pz::Result_Success;
}

pz::Result ProcessorGraph::InitializeProcessors()
{
    if (initialized.load())
        return pz::Result_Init;
    std::scoped_lock lock(GetEngineMutex());
    initialized = true;
    for (auto& [id, processor] : processors)
        processor->Initialize();
    return pz::Result_Success;
}

pz::Result ProcessorGraph::UninitializeProcessors()
{
    if (!initialized.load())
        return pz::Result_Init;
    std::scoped_lock lock(GetEngineMutex());
    initialized = false;
    for (auto& [id, processor] : processors)
        processor->Uninitialize();
    return pz::Result_Success;
}

void ProcessorGraph::UpdateLatencies()
{
    if (sink != nullptr)
    {
        // Every path into the sink is measured, which assigns each processor upstream its input
        // latency; the sink takes the longest so that its own inputs are aligned too.
        int32_t longest = 0;
        for (const auto& in : sink->GetInputPins())
            longest = std::max(longest, in->ComputeUpstreamLatency());
        sink->SetInputLatency(longest);
    }
    dirty = false;
}

void ProcessorGraph::RefreshRenderPlan()
{
    // Unique across graphs, so a sink moved to another graph never takes a plan as current.
    static std::atomic<uint64_t> lastVersion { 0 };
    std::scoped_lock lock(GetEngineMutex());
    const uint64_t version = lastVersion.fetch_add(1) + 1;
    if (sink != nullptr)
        sink->BuildRenderPlan(processors, version);
    topologyVersion.store(version, std::memory_order_release);
}

bool ProcessorGraph::IsSinkBlockComplete() const
{
    auto current = sink;
    return current == nullptr || current->IsFinishFlagKept();
}

bool ProcessorGraph::IsSinkHalted() const
{
    auto current = sink;
    return current == nullptr || current->IsStoppedByDropout();
}

bool ProcessorGraph::IsOwner(const Processor& processor) const
{
    return processor.GetId() == ownerId;
}

pz::Result ProcessorGraph::UpdateAllMeters()
{
    for (auto& [id, processor] : processors)
        processor->UpdateMeters();
    return pz::Result_Success;
}

void ProcessorGraph::ResetProcessorMeters()
{
    for (auto& [id, processor] : processors)
        processor->ResetMeters();
}

void ProcessorGraph::RenderPiece(int64_t offset, int64_t length, int64_t elapsedSamples, int64_t nowUTicks)
{
    if (sink != nullptr)
        sink->RenderPiece(offset, length, elapsedSamples, nowUTicks);
}

void ProcessorGraph::OnDeviceConfigurationChanged()
{
    std::scoped_lock lock(GetEngineMutex());
    UpdateAllMeters();
}
} // namespace pryx
