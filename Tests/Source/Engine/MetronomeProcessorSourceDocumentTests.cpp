// The project's metronome as the document makes, routes and saves it.
#include "Source/Model/AutomationTestSupport.h"
#include "Source/Model/ProjectTestSupport.h"

#include "Engine/Source/MetronomeProcessorSource.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Model/PryxDocument.h"

#include <gtest/gtest.h>

namespace pryx::test
{
namespace
{
struct MetronomeDocumentTests : ::testing::Test
{
    MetronomeDocumentTests()
    {
        root = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("MetronomeDocumentTests", "", false);
        root.createDirectory();
    }
    ~MetronomeDocumentTests() override { root.deleteRecursively(); }

    std::unique_ptr<PryxDocument> MakeDocument()
    {
        auto doc = std::make_unique<PryxDocument>(graph, clock, services, ".qop", "*.qop", "Open Project", "Save Project", "Pryx", "1.0.0");
        doc->NewProject({});
        return doc;
    }

    static void Set(MetronomeProcessorSource& metronome, const UPID& id, double value)
    {
        auto parameter = metronome.FindParameter(id, true);
        ASSERT_NE(parameter, nullptr);
        parameter->setValue(value, IProcessorParameter::NotifyAll);
    }

    static double Get(MetronomeProcessorSource& metronome, const UPID& id)
    {
        auto parameter = metronome.FindParameter(id, true);
        return parameter != nullptr ? parameter->getValue() : -1.0;
    }

    juce::File root;
    AutomationTest::Clock clock;
    TestEngineController engine;
    std::shared_ptr<ProcessorGraph> graph = std::make_shared<ProcessorGraph>(engine);
    std::shared_ptr<TestProjectServices> services = std::make_shared<TestProjectServices>();
};
} // namespace

TEST_F(MetronomeDocumentTests, TheProjectOwnsAMetronomeRoutedToTheSinkThatHoldsItsTempo)
{
    auto doc = MakeDocument();
    auto metronome = doc->GetFileParts()->GetMetronome();
    ASSERT_NE(metronome, nullptr);
    const int64_t id = doc->GetFileParts()->GetMetronomeProcessorId();
    EXPECT_EQ(graph->FindProcessor(id), metronome);
    EXPECT_TRUE(metronome->IsMetronome());
    EXPECT_TRUE(graph->IsConnected(id, 0, doc->GetProject()->GetSinkProcessorId(), 0));

    // The time model drives the metronome's own tempo, not a strip's "Volume".
    auto& timeModel = doc->GetFileParts()->GetTimeModel();
    EXPECT_EQ(timeModel.GetTempoParameter(), metronome->GetTempoParameter());
    timeModel.SetTempo(97.0);
    EXPECT_NEAR(metronome->GetTempoParameter()->getValue(), 97.0, 1e-6);

    // A replaced project takes its metronome out of the graph.
    doc->NewProject({});
    EXPECT_EQ(graph->FindProcessor(id), nullptr);
    EXPECT_NE(doc->GetFileParts()->GetMetronome(), metronome);
}

TEST_F(MetronomeDocumentTests, TheProjectFileKeepsTheMetronomesSettings)
{
    auto doc = MakeDocument();
    auto metronome = doc->GetFileParts()->GetMetronome();
    ASSERT_NE(metronome, nullptr);
    Set(*metronome, MetronomeProcessorSource::MetronomeOnId(), 1);
    Set(*metronome, MetronomeProcessorSource::MetronomeStyleId(), 4);
    Set(*metronome, MetronomeProcessorSource::CountInLengthId(), 2);
    Set(*metronome, MetronomeProcessorSource::PreRollModeId(), 1);
    const juce::File file = root.getChildFile("Click.qop");
    ASSERT_TRUE(doc->saveDocument(file).wasOk());

    auto other = MakeDocument();
    ASSERT_TRUE(other->loadDocument(doc->getFile()).wasOk());
    auto loaded = other->GetFileParts()->GetMetronome();
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, metronome);
    EXPECT_TRUE(loaded->IsMetronomeOn());
    EXPECT_EQ(loaded->GetStyle(), 4);
    EXPECT_DOUBLE_EQ(Get(*loaded, MetronomeProcessorSource::CountInLengthId()), 2.0);
    EXPECT_DOUBLE_EQ(Get(*loaded, MetronomeProcessorSource::PreRollModeId()), 1.0);
    EXPECT_TRUE(graph->IsConnected(other->GetFileParts()->GetMetronomeProcessorId(), 0,
                                   other->GetProject()->GetSinkProcessorId(), 0));
}
} // namespace pryx::test
