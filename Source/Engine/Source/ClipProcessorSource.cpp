#include "Engine/Source/ClipProcessorSource.h"

#include "Engine/Source/IEngineController.h"
#include "Time/MeterMap.h"
#include "Time/TimeManager.h"
#include "Time/Transport.h"

#include <algorithm>
#include <cstdlib>

namespace pryx
{
namespace
{
Transport* TransportOf(IEngineController* engine)
{
    return engine != nullptr ? dynamic_cast<Transport*>(engine->GetTransport()) : nullptr;
}
} // namespace

ClipProcessorSource::ClipProcessorSource(IEngineController& engineController) : Processor(0, 1, engineController)
{
    if (auto* transport = TransportOf(engine))
        transport->AddListener(this);
}

ClipProcessorSource::~ClipProcessorSource()
{
    if (auto* transport = TransportOf(engine))
        transport->RemoveListener(this);
}

pz::Result ClipProcessorSource::SetAudioSetup(const AudioSetup& setup)
{
    if (setup == GetAudioSetup())
        return pz::Result_Success;
    const int channels = std::min(setup.outputChannels.countNumberOfSetBits(), 2);
    const int length = std::max(0, static_cast<int>(setup.blockSize));
    if (scratch.getNumChannels() != channels || scratch.getNumSamples() != length)
        scratch.setSize(channels, length, false, false, false);
    return Processor::SetAudioSetup(setup);
}

float ClipProcessorSource::GetHitGain(const AudioClip&, int) const
{
    return 1.0f;
}

int64_t ClipProcessorSource::BlockPosition(const BufferTimes& times) const
{
    auto* timeManager = engine->GetTimeManager();
    if (timeManager == nullptr)
        return 0;
    int64_t position = timeManager->ToSamples(Time::FromUTicks(times.uticks)).GetSamples();
    if (metronomeSource && position < 0)
    {
        // A count-in before the song start plays the first bar's clicks.
        const int64_t barTwo = timeManager->GetMeterMap().FromBarBeatTick(2, 1, 0, 0);
        const int64_t length = timeManager->ToSamples(Time::FromUTicks(barTwo)).GetSamples();
        if (length > 0)
            position += length * (std::llabs(position / length) + 1);
    }
    return position;
}

bool ClipProcessorSource::ShouldPlay(int64_t position) const
{
    auto* transport = engine->GetTransport();
    if (transport == nullptr)
        return false;
    if (transport->IsCountingIn() && metronomeSource)
        return true;
    if (!transport->IsPlaying())
        return false;
    auto* timeManager = engine->GetTimeManager();
    if (timeManager == nullptr)
        return false;
    clipList->UpdateExtent();
    const int64_t start = timeManager->ToSamples(clipList->GetStart()).GetSamples();
    const int64_t end = timeManager->ToSamples(clipList->GetEnd()).GetSamples();
    return start >= 0 && position < end;
}

void ClipProcessorSource::MixScratch(juce::AudioBuffer<float>& block, int offset, float gain)
{
    const int n = block.getNumSamples();
    const int count = n - offset;
    // A region that could not render may leave the scratch buffer at another length.
    if (count <= 0 || scratch.getNumSamples() < n)
        return;
    const int k = std::min(block.getNumChannels(), 2);
    const int m = scratch.getNumChannels();
    if (m == k)
    {
        for (int i = 0; i < k; ++i)
            block.addFrom(i, offset, scratch, i, offset, count, gain);
    }
    else if (m == 1)
    {
        for (int i = 0; i < k; ++i)
            block.addFrom(i, offset, scratch, 0, offset, count, gain);
    }
    else if (k == 1)
    {
        for (int j = 0; j < m; ++j)
            block.addFrom(0, offset, scratch, j, offset, count, gain / static_cast<float>(m));
    }
}

pz::Result ClipProcessorSource::Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& block)
{
    if ((flags & RenderFlag::Offline) != 0 && !IsIncludedInOfflineRender())
        return pz::Result_Success;
    if ((flags & RenderFlag::Render) == 0)
        return pz::Result_Success;

    if (!takesMuted.load())
    {
        block.clear();
        const int64_t position = BlockPosition(times);
        if (clipList != nullptr && ShouldPlay(position))
        {
            const int n = block.getNumSamples();
            const int64_t blockEnd = position + n;
            const int rate = static_cast<int>(GetAudioSetup().sampleRate);
            auto* timeManager = engine->GetTimeManager();
            for (const auto& clip : clipList->GetClips())
            {
                if (clip == nullptr || clip->GetRegionCount() <= 0)
                    continue;
                const int64_t start = timeManager->ToSamples(clip->GetStart()).GetSamples();
                const int64_t end = timeManager->ToSamples(clip->GetEnd()).GetSamples();
                // A clip without length has nothing to play; the clips after it still do.
                if (start > blockEnd || end < position || start == end)
                    continue;
                for (int r = 0; r < clip->GetRegionCount(); ++r)
                {
                    scratch.clear();
                    int64_t offset = 0;
                    clip->RenderRegion(r, Time::FromSamples(position), n, scratch, offset, rate);
                    if (offset < 0)
                        continue;
                    flags &= ~RenderFlag::PassMarker;
                    const float gain = metronomeSource ? GetHitGain(*clip, r) : 1.0f;
                    MixScratch(block, static_cast<int>(std::min<int64_t>(offset, n)), gain);
                }
            }
        }
    }

    if (!metronomeSource && !engine->IsOfflineRendering())
        if (auto* transport = TransportOf(engine))
            transport->ApplyFade(block);
    return pz::Result_Success;
}
} // namespace pryx
