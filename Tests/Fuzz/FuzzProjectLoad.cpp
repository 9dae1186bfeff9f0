// Project files: the document load (chunk table, every chunk of the project, the view layout) into
// a document over a stand-in engine, as the program opens a file.
#include "FuzzSupport.h"

#include "Source/Engine/EngineTestSupport.h"

#include "Engine/Source/ProcessorGraph.h"
#include "Model/IProjectServices.h"
#include "Model/PryxDocument.h"
#include "PryxShared/Utils/Result.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{
struct Harness
{
    Harness()
    {
        engine.GetTimeManager()->InstallClipClock();
        document = std::make_unique<pryx::PryxDocument>(graph, *engine.GetTimeManager(), services, ".qop", "*.qop", "Open Project",
                                                        "Save Project", "Pryx", "1.0.0");
        document->NewProject({});
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    pryx::test::TestEngineController engine;
    std::shared_ptr<pryx::ProcessorGraph> graph = std::make_shared<pryx::ProcessorGraph>(engine);
    std::shared_ptr<pryx::DefaultProjectServices> services = std::make_shared<pryx::DefaultProjectServices>();
    std::unique_ptr<pryx::PryxDocument> document;
};

Harness* harness = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pz::Error::SetLoggingLevel(0);
    harness = new Harness(); // lives for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const juce::File file(juce::String(pryx::fuzz::WriteScratch(data, size, "input.qop")));
    const std::lock_guard<std::recursive_mutex> lock(harness->engine.GetEngineMutex());
    if (harness->document->loadDocument(file).wasOk())
    {
        // What loaded must be whole enough to walk.
        auto* project = harness->document->GetProject();
        for (const auto& track : project->GetAllTracks())
        {
            track->GetName();
            track->GetOutputRoutingInfo();
        }
    }
    return 0;
}
