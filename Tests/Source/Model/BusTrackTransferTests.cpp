#include "Engine/Source/NativeDSPProcessor.h"
#include "Engine/Source/ProcessorChain.h"
#include "Model/BusTrack.h"
#include "Model/IBuiltInPresetServices.h"
#include "TrackTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pryx::test
{
namespace
{
// The preset look-up the test decides: the effects it gives, or a failure.
class FakePresetServices final : public IBuiltInPresetServices
{
public:
    pz::Result GetPresetEffects(const juce::String& presetSlug, std::vector<juce::PluginDescription>& effects) override
    {
        askedFor.add(presetSlug);
        if (result == pz::Result_Success)
            effects = presetEffects;
        return result;
    }

    std::vector<juce::PluginDescription> presetEffects;
    pz::Result result = pz::Result_Success;
    juce::StringArray askedFor;
};

juce::PluginDescription Describe(const juce::String& identifier, int uniqueId, int deprecatedUid = 0)
{
    juce::PluginDescription description;
    description.pluginFormatName = "Trelmar";
    description.name = identifier;
    description.fileOrIdentifier = identifier;
    description.uniqueId = uniqueId;
    description.deprecatedUid = deprecatedUid;
    return description;
}

struct BusTrackTransferFixture : ::testing::Test
{
    TrackFixture base;
    std::shared_ptr<FakePresetServices> presets = std::make_shared<FakePresetServices>();
    std::shared_ptr<BusTrack> bus = std::make_shared<BusTrack>(base.graph, base.services);

    BusTrackTransferFixture()
    {
        presets->presetEffects = { Describe("Trelmar/Trelmar/reverb", 867203758) };
        SetBuiltInPresetServices(presets);
    }
    ~BusTrackTransferFixture() override { ResetBuiltInPresetServicesIf(presets.get()); }

    std::shared_ptr<NativeDSPProcessor> MakeEffect(const juce::PluginDescription& description)
    {
        auto effect = std::make_shared<NativeDSPProcessor>(base.engine);
        effect->SetDescription(description);
        return effect;
    }
};
} // namespace

TEST_F(BusTrackTransferFixture, OnlyTheSharedReverbAtUnityGoesWithoutMixdown)
{
    const auto reverb = Describe("Trelmar/Trelmar/reverb", 867203758);
    struct Case
    {
        const char* label;
        double volume;
        double pan;
        std::vector<juce::PluginDescription> chain;
        bool ignoreEffects;
        bool expected;
    };
    const std::vector<Case> cases {
        { "exact chain at unity", 1.000005, 0.0, { reverb }, false, true },
        { "volume within the tolerance below", 0.999995, 0.000005, { reverb }, false, true },
        { "volume 0.9", 0.9, 0.0, { reverb }, false, false },
        { "pan off centre", 1.0, 0.01, { reverb }, false, false },
        { "one effect more", 1.0, 0.0, { reverb, Describe("Trelmar/Trelmar/compressor", 42) }, false, false },
        { "empty chain", 1.0, 0.0, {}, false, false },
        { "a different effect", 1.0, 0.0, { Describe("Trelmar/Trelmar/vevaruz", 867203758) }, false, false },
        { "same identifier, other number", 1.0, 0.0, { Describe("Trelmar/Trelmar/reverb", 1) }, false, false },
        { "same identifier, other old number", 1.0, 0.0, { Describe("Trelmar/Trelmar/reverb", 867203758, 3) }, false, false },
        { "identifier differs in case", 1.0, 0.0, { Describe("Trelmar/Trelmar/Reverb", 867203758) }, false, false },
        { "ignore effects at volume 0.9", 0.9, 0.3, { Describe("Trelmar/Trelmar/compressor", 42) }, true, true },
    };
    for (const auto& c : cases)
    {
        bus = std::make_shared<BusTrack>(base.graph, base.services);
        bus->SetVolume(c.volume);
        bus->SetPan(c.pan);
        auto chain = bus->GetMixer()->CreateChain();
        ProcessorChain::ProcessorList effects;
        for (const auto& description : c.chain)
            effects.push_back(MakeEffect(description));
        if (!effects.empty())
            chain->InsertEffects(effects);
        EXPECT_EQ(bus->CanTransferWithoutMixdown(false, c.ignoreEffects), c.expected) << c.label;
        EXPECT_EQ(bus->CanTransferWithoutMixdown(true, c.ignoreEffects), c.expected) << c.label;
    }
    EXPECT_TRUE(presets->askedFor.contains("sharedReverb"));
}

TEST_F(BusTrackTransferFixture, PositionsMustMatchAndTheLookUpMustSucceed)
{
    const auto eq = Describe("Trelmar/Trelmar/threeBandEq2", 7);
    const auto reverb = Describe("Trelmar/Trelmar/reverb", 867203758);
    presets->presetEffects = { eq, reverb };
    auto chain = bus->GetMixer()->CreateChain();
    chain->InsertEffects({ MakeEffect(reverb), MakeEffect(eq) });
    EXPECT_FALSE(bus->CanTransferWithoutMixdown(false, false)) << "same effects in another order";

    chain->MoveEffect(1, 0);
    EXPECT_TRUE(bus->CanTransferWithoutMixdown(false, false));

    presets->result = pz::Result_NotFound;
    EXPECT_FALSE(bus->CanTransferWithoutMixdown(false, false));
    EXPECT_TRUE(bus->CanTransferWithoutMixdown(false, true));

    // Without any installed preset look-up no bus qualifies, unless its effects are ignored.
    ResetBuiltInPresetServicesIf(presets.get());
    EXPECT_FALSE(bus->CanTransferWithoutMixdown(false, false));
    EXPECT_TRUE(bus->CanTransferWithoutMixdown(false, true));
}

TEST_F(BusTrackTransferFixture, WithoutChainOrMixerNoBusQualifies)
{
    presets->presetEffects.clear();
    EXPECT_EQ(bus->GetMixer()->GetChain(), nullptr);
    EXPECT_FALSE(bus->CanTransferWithoutMixdown(false, false)) << "no chain at all, even against an empty preset";
    BusTrack bare(nullptr, base.services);
    EXPECT_FALSE(bare.CanTransferWithoutMixdown(false, false));
    EXPECT_TRUE(bare.CanTransferWithoutMixdown(false, true));
}
} // namespace pryx::test
