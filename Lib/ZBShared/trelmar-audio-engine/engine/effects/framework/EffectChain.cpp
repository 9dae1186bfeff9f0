#include "effects/framework/EffectChain.h"

#include "core/ErrorReport.h"
#include "core/Notice.h"
#include "dsp/ClickSmoother.h"
#include "effects/framework/WebEffect.h"
#include "effects/metadata/EffectMetadataManager.h"
#include "transport/Transport.h"

#include <algorithm>

namespace
{
// Wet/dry ramps of a chain are one block long.
constexpr size_t kRampLength = 32;
} // namespace

EffectChain::EffectChain (int numCh) : numChannels (numCh)
{
    ZB_ASSERT_AS (numCh >= 1, "numCh >= 1", "EffectChain::EffectChain", " ");
    createAudioInput (numCh);
    createAudioOutput (numCh);
}

EffectChain::~EffectChain()
{
    if (audioOutput != nullptr)
        audioOutput->disconnectAll();
    if (audioInput != nullptr)
        audioInput->disconnectAll();
}

int EffectChain::getNumEffects()
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    return (int) effects.size();
}

bool EffectChain::isEmpty()
{
    return getNumEffects() == 0;
}

std::shared_ptr<zb::LiveEffect> EffectChain::getEffect (int index)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    if (effects.empty())
        return nullptr;
    return effects[(size_t) std::clamp (index, 0, (int) effects.size() - 1)];
}

void EffectChain::triggerDeglitcher()
{
    if (deglitcher != nullptr)
        deglitcher->trigger();
}

std::shared_ptr<WebEffect> EffectChain::findWebEffect (const std::shared_ptr<zb::LiveEffect>& effect, size_t& index)
{
    for (size_t i = 0; i < effects.size(); ++i)
    {
        if (static_cast<zb::LiveEffect*> (effects[i].get()) == effect.get())
        {
            index = i;
            return effects[i];
        }
    }
    return nullptr;
}

std::shared_ptr<zb::LiveEffect> EffectChain::addEffect (const std::string& slug, int index)
{
    auto effect = WebEffect::createEffect (slug, (uint32_t) std::max (sampleRate, 0), numChannels, initFlag);
    if (! ZB_ASSERT_AS (effect, "effect", "EffectChain::addEffect", "createEffect() failed. slug:%s", slug.c_str()))
        return nullptr;
    effect->setTransport (transport);

    std::lock_guard<std::recursive_mutex> lock (mutex);
    const auto position = (size_t) std::clamp (index, 0, (int) effects.size());
    effects.insert (effects.begin() + (std::ptrdiff_t) position, effect);
    triggerDeglitcher();
    noEffects.store (effects.empty());
    return effect;
}

zb::Result EffectChain::removeEffect (const std::shared_ptr<zb::LiveEffect>& effect)
{
    std::shared_ptr<WebEffect> removed; // released after the lock
    std::lock_guard<std::recursive_mutex> lock (mutex);
    if (effect == nullptr)
        return zb::Result (false, -1, "Sorry, can't remove a null effect. Giving up. ");
    if (effects.empty())
        return zb::Result (false, -1,
                           zb::formatCLocale ("Effect chain is empty, so the effect you're trying to remove isn't in it. "
                                              "slug:%s ",
                                              effect->getSlug().c_str()));
    size_t index = 0;
    removed = findWebEffect (effect, index);
    if (removed == nullptr)
        return zb::Result (false, -1,
                           zb::formatCLocale ("Effect not found in chain. Can't remove it. slug:%s ",
                                              effect->getSlug().c_str()));
    effects.erase (effects.begin() + (std::ptrdiff_t) index);
    noEffects.store (effects.empty());
    triggerDeglitcher();
    return zb::Result::success();
}

zb::Result EffectChain::moveEffect (const std::shared_ptr<zb::LiveEffect>& effect, int index)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    if (effect == nullptr)
        return zb::Result (false, -1, "Sorry, can't move a null effect. Giving up. ");
    if (effects.empty())
        return zb::Result (false, -1,
                           zb::formatCLocale ("Effect chain is empty, so the effect you're trying to move isn't in it. "
                                              "slug:%s ",
                                              effect->getSlug().c_str()));
    const auto target = (size_t) std::clamp (index, 0, (int) effects.size() - 1);
    size_t current = 0;
    auto found = findWebEffect (effect, current);
    if (found == nullptr)
        return zb::Result (false, -1,
                           zb::formatCLocale ("The effect you're trying to move isn't in the effect chain. slug:%s ",
                                              effect->getSlug().c_str()));
    if (current == target)
        return zb::Result::success();
    effects.erase (effects.begin() + (std::ptrdiff_t) current);
    effects.insert (effects.begin() + (std::ptrdiff_t) target, found);
    triggerDeglitcher();
    return zb::Result::success();
}

std::shared_ptr<zb::LiveEffect> EffectChain::replaceEffect (const std::string& slug, int index)
{
    auto effect = WebEffect::createEffect (slug, (uint32_t) std::max (sampleRate, 0), numChannels, initFlag);
    if (effect == nullptr)
    {
        zb::notice ("AudioEngine: EffectChain::replaceEffect() createEffect() failed. slug:%s", slug.c_str());
        return nullptr;
    }
    effect->setTransport (transport);

    std::shared_ptr<WebEffect> replaced; // released after the lock
    {
        std::lock_guard<std::recursive_mutex> lock (mutex);
        if (effects.empty())
        {
            // Nothing to replace: the new effect becomes the only one.
            effects.push_back (effect);
            noEffects.store (false);
        }
        else
        {
            auto& slot = effects[(size_t) std::clamp (index, 0, (int) effects.size() - 1)];
            replaced = std::move (slot);
            slot = effect;
        }
        triggerDeglitcher();
    }
    return effect;
}

std::vector<zb::EffectData> EffectChain::getState()
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    std::vector<zb::EffectData> state;
    state.reserve (effects.size());
    for (const auto& e : effects)
        state.push_back (e->getState());
    return state;
}

std::shared_ptr<WebEffect> EffectChain::findEffectForData (const zb::EffectData& data, size_t from)
{
    for (size_t i = from; i < effects.size(); ++i)
    {
        const auto& e = effects[i];
        if (! data.uniqueId.empty())
        {
            if (e->getUniqueId() == data.uniqueId)
                return e;
        }
        else if (e->getSlug() == data.slug)
        {
            return e;
        }
    }
    return nullptr;
}

zb::Result EffectChain::setState (const std::vector<zb::EffectData>& state)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    const auto metaMgr = WebEffect::getEffectMetadataManager();
    ZB_ASSERT_AS (state.empty() || metaMgr, "state.empty() || metaMgr", "EffectChain::setState",
                  "metaMgr should not be null here");
    if (metaMgr != nullptr && ! metaMgr->hasMetadataForAllEffects (state))
        return zb::Result (false, -1, "Effect chain not supported ");

    size_t i = 0;
    for (; i < state.size(); ++i)
    {
        const auto& entry = state[i];
        std::shared_ptr<WebEffect> effect = findEffectForData (entry, i);
        if (effect != nullptr)
            (void) moveEffect (effect, (int) i);
        else
            effect = std::dynamic_pointer_cast<WebEffect> (addEffect (entry.slug, (int) i));
        if (effect != nullptr)
            effect->setState (entry);
    }
    while (effects.size() > i)
        (void) removeEffect (getEffect ((int) i));

    ZB_ASSERT (getNumEffects() == (int) state.size(), "EffectChain::setState", "??");
    return zb::Result::success();
}

zb::Result EffectChain::loadPreset (const std::string& presetSlug)
{
    const auto manager = WebEffect::getEffectMetadataManager();
    if (manager == nullptr)
        return zb::Result (false, -1,
                           "effectMetadataManager is nullptr. WebEffect::setEffectMetadataManager() not called yet? ");
    if (! manager->hasMetadataForPreset (presetSlug))
        return zb::Result (false, -1, zb::formatCLocale ("Preset not available. slug:%s ", presetSlug.c_str()));
    (void) setState (manager->getMetadataForPreset (presetSlug).effects);
    return zb::Result::success();
}

std::string EffectChain::getPreset()
{
    const auto metadataManager = WebEffect::getEffectMetadataManager();
    if (! ZB_ASSERT_AS (metadataManager != nullptr, "metadataManager != nullptr", "EffectChain::getPreset",
                        "WebEffect::setEffectMetadataManager() not called yet?"))
        return "custom";

    const auto state = getState();
    std::vector<std::string> slugs;
    if (auto concrete = std::dynamic_pointer_cast<EffectMetadataManager> (metadataManager))
    {
        slugs = concrete->findMatchingPresets (state);
    }
    else
    {
        for (const auto& slug : metadataManager->getPresetSlugs())
            if (metadataManager->effectChainsEqual (metadataManager->getMetadataForPreset (slug).effects, state, false))
                slugs.push_back (slug);
    }
    if (slugs.empty())
        return "custom";
    std::sort (slugs.begin(), slugs.end());
    return slugs.back();
}

bool EffectChain::hasAutomation()
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    for (const auto& e : effects)
        if (e->hasAutomation())
            return true;
    return false;
}

void EffectChain::setAllBypassed (bool bypassed)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    for (const auto& e : effects)
        e->setBypass (bypassed);
}

int EffectChain::getNumBypassed()
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    return (int) std::count_if (effects.begin(), effects.end(), [] (const auto& e) { return e->isBypassed(); });
}

bool EffectChain::isNoneBypassed()
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    return ! effects.empty() && getNumBypassed() == 0;
}

bool EffectChain::isPartiallyBypassed()
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    const int n = getNumBypassed();
    return ! effects.empty() && n > 0 && n < (int) effects.size();
}

bool EffectChain::isAllBypassed()
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    return ! effects.empty() && getNumBypassed() == (int) effects.size();
}

void EffectChain::setTransport (const std::shared_ptr<zb::Transport>& newTransport)
{
    auto engineTransport = std::dynamic_pointer_cast<Transport> (newTransport);
    if (engineTransport != nullptr)
    {
        const auto cs = getClockSource();
        if (cs != nullptr)
        {
            const auto transportClock = engineTransport->getClockSource();
            ZB_ASSERT_AS (static_cast<zb::ClockSource*> (transportClock.get()) == cs.get(),
                          "transport->getClockSource() == cs", "EffectChain::setTransport",
                          "Transport has a different clock source");
        }
        else if (const auto transportClock = engineTransport->getClockSource())
        {
            init (transportClock->getSampleRate(), transportClock->isRealTime());
        }
    }

    std::lock_guard<std::recursive_mutex> lock (mutex);
    transport = engineTransport;
    for (const auto& e : effects)
        e->setTransport (transport);
}

void EffectChain::onClockSourceChanged()
{
    const auto cs = getClockSource();
    if (cs == nullptr)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock (mutex);
        ZB_ASSERT_AS (! transport || static_cast<zb::ClockSource*> (transport->getClockSource().get()) == cs.get(),
                      "!transport || transport->getClockSource() == cs", "EffectChain::onClockSourceChanged",
                      "Transport has a different clock source");
    }
    init (cs->getSampleRate(), cs->isRealTime());
}

void EffectChain::init (int newSampleRate, bool flag)
{
    // Held throughout so that no block is processed while the rate changes.
    std::lock_guard<std::recursive_mutex> lock (mutex);
    ZB_ASSERT_AS (newSampleRate >= 0, "sampleRate >= 0", "EffectChain::init", " ");
    if (newSampleRate == sampleRate && flag == initFlag)
        return;

    const auto saved = getState();
    auto smoother = std::make_shared<Deglitcher>();
    smoother->init (newSampleRate, numChannels, 0.001f);
    deglitcher = std::move (smoother);
    sampleRate = newSampleRate;
    initFlag = flag;
    (void) setState (saved);

    // Effects made before the chain had a rate (or at another one) would otherwise never be set up for it.
    // Pending changes are consumed first: init hands every value on anyway.
    if (newSampleRate > 0)
    {
        for (const auto& e : effects)
        {
            if (e->getSampleRate() == (uint32_t) newSampleRate)
                continue;
            e->applyPendingChanges();
            e->init ((uint32_t) newSampleRate, numChannels, flag);
        }
    }

    rampBuffer.resize (kRampLength);
    dryBuffer.reserve (4096 * (size_t) std::max (numChannels, 1));
}

void EffectChain::setMix (float newMix)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    mix = std::clamp (newMix, 0.0f, 1.0f);
}

float EffectChain::getMix()
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    return mix;
}

void EffectChain::setMixCurve (std::vector<zb::CurvePoint> curve)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    mixCurve.swap (curve);
}

void EffectChain::setMixMuted (bool muted)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    mixMuted = muted;
}
