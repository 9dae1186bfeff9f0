#include "effects/framework/WebEffect.h"

#include "core/ErrorReport.h"
#include "core/Notice.h"
#include "dsp/ClickSmoother.h"
#include "effects/framework/EffectRegistry.h"
#include "effects/metadata/EffectMetadataManager.h"
#include "util/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <mutex>

const std::vector<EffectParamTemplate> effectParamTemplates {};

namespace
{
std::mutex& managerSlotMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<zb::EffectMetadataManager>& managerSlot()
{
    static std::shared_ptr<zb::EffectMetadataManager> slot;
    return slot;
}

// Effects whose parameters keep the byte order of their slugs rather than the display order.
bool sortsParamsBySlug (const std::string& slug)
{
    return slug == "pumper2" || slug == "pumper" || slug == "compander";
}

// Frames a scratch buffer can hold without growing on the audio thread.
constexpr size_t kScratchFramesReserved = 4096;
} // namespace

//==============================================================================
void LinearRamp::setLength (float frames)
{
    rate = frames <= 0.0f ? 1.0f : 1.0f / frames;
    if (increment != 0.0f)
        increment = (target - current) * rate;
}

void LinearRamp::setTarget (float x)
{
    if (std::abs (target - x) > std::abs (increment))
    {
        target = x;
        increment = (x - current) * rate;
    }
    else
    {
        target = x;
    }
}

void LinearRamp::advance()
{
    if (increment == 0.0f)
        return;
    const float next = current + increment;
    if (next == current || (increment > 0.0f && next > target) || (increment < 0.0f && next <= target))
    {
        current = target;
        increment = 0.0f;
    }
    else
    {
        current = next;
    }
}

//==============================================================================
WebEffect::WebEffect() : uniqueId (UUIDUtils::generateUUID())
{
    paramValueText.reserve (64);
}

WebEffect::~WebEffect() = default;

zb::Result WebEffect::setEffectMetadataManager (const std::shared_ptr<zb::EffectMetadataManager>& manager)
{
    std::lock_guard<std::mutex> lock (managerSlotMutex());
    if (manager == nullptr)
        return zb::Result (false, -1, "Manager is null, giving up. ");
    if (manager->getNumEffects() == 0)
        return zb::Result (false, -1, "Manager has no effects, giving up. ");
    if (manager->getNumPresets() == 0)
        return zb::Result (false, -1, "Manager has no presets, giving up. ");
    managerSlot() = manager;
    return zb::Result::success();
}

std::shared_ptr<zb::EffectMetadataManager> WebEffect::getEffectMetadataManager()
{
    std::lock_guard<std::mutex> lock (managerSlotMutex());
    return managerSlot();
}

std::shared_ptr<WebEffect> WebEffect::createEffect (const std::string& slug)
{
    const auto metadataManager = getEffectMetadataManager();
    if (! ZB_ASSERT_AS (metadataManager != nullptr, "metadataManager != nullptr", "WebEffect::createEffect",
                        "MetadataManager is null, giving up. slug:%s ", slug.c_str()))
        return nullptr;
    if (! ZB_ASSERT_AS (metadataManager->isEffectAvailable (slug), "metadataManager->isEffectAvailable(slug)",
                        "WebEffect::createEffect", "No metadata available for effect, giving up. slug:%s ",
                        slug.c_str()))
        return nullptr;

    EffectMetadata record;
    if (auto concrete = std::dynamic_pointer_cast<EffectMetadataManager> (metadataManager))
        record = concrete->getMetadataForEffectIncludingNonVisible (slug);
    else
        record = metadataManager->getMetadataForEffect (slug); // other managers expose only visible parameters

    const auto creator = EffectRegistry::getInstance().getCreator (slug);
    std::shared_ptr<WebEffect> effect;
    if (! ZB_ASSERT_AS (creator, "creator", "WebEffect::createEffect",
                        "No implementation found for effect '%s', using PlaceholderEffect instead\n ", slug.c_str()))
        effect = std::make_shared<PlaceholderEffect>();
    else
        effect = creator();
    if (effect == nullptr)
        return nullptr;

    effect->metadata = record;
    for (const auto& m : record.floatParams)
        effect->params.push_back (std::make_shared<FloatParam> (FloatParamMetadata (m), effect));
    for (const auto& m : record.enumParams)
        effect->params.push_back (std::make_shared<EnumParam> (EnumParamMetadata (m), effect));
    for (const auto& m : record.boolParams)
        effect->params.push_back (std::make_shared<BoolParam> (BoolParamMetadata (m), effect));

    if (sortsParamsBySlug (slug))
    {
        std::stable_sort (effect->params.begin(), effect->params.end(),
                          [] (const auto& a, const auto& b) { return a->slugRef() < b->slugRef(); });
    }
    else
    {
        const auto& order = record.displayParamOrder;
        auto position = [&order] (const std::shared_ptr<BaseParam>& p) {
            const auto it = std::find (order.begin(), order.end(), p->slugRef());
            return (size_t) (it - order.begin());
        };
        std::stable_sort (effect->params.begin(), effect->params.end(),
                          [&position] (const auto& a, const auto& b) { return position (a) < position (b); });
    }
    return effect;
}

std::shared_ptr<WebEffect> WebEffect::createEffect (const std::string& slug, uint32_t sr, int32_t numCh, bool initFlag)
{
    auto effect = createEffect (slug);
    if (! ZB_ASSERT_AS (effect != nullptr, "effect != nullptr", "WebEffect::createEffect", "effect is nullptr "))
        return effect;
    if (sr == 0)
    {
        zb::notice ("AudioEngine: #### WebEffect::createEffect() sr is zero! This is suspicious. slug:%s\n", slug.c_str());
        return effect;
    }
    effect->init (sr, numCh, initFlag);
    return effect;
}

void WebEffect::init (uint32_t sr, int32_t numCh, bool initFlag)
{
    ZB_ASSERT_AS (sr >= MIN_SUPPORTED_SAMPLE_RATE && sr <= MAX_SUPPORTED_SAMPLE_RATE,
                  "sampleRate >= MIN_SUPPORTED_SAMPLE_RATE && sampleRate <= MAX_SUPPORTED_SAMPLE_RATE",
                  "WebEffect::init", "Strange sample rate: %u ", sr);
    ZB_ASSERT_AS (numCh >= 1 && numCh <= MAX_NUM_CHANS, "numChannels >= 1 && numChannels <= MAX_NUM_CHANS",
                  "WebEffect::init", "Invalid number of channels ");

    sampleRate.store (sr, std::memory_order_release);
    numChannels = numCh;
    bypassRamp.setLength (0.02f * (float) sr);
    bypassRamp.current = 0.0f;
    bypassRamp.target = 0.0f;
    bypassRamp.increment = 0.0f;
    processStarted.store (false);
    scratchBuffer.reserve (kScratchFramesReserved * (size_t) std::max (numCh, 1));

    auto smoother = std::make_shared<Deglitcher>();
    smoother->init ((int) sr, numCh, 0.001f);
    deglitcher = std::move (smoother);

    internalInit (initFlag);
    syncAllParams();

    // Asleep from the start until input arrives; the pitch correction analyses its first seconds anyway.
    if (metadata.slug != "zaveVovuvPro")
    {
        silentInputFrames = 2147483647;
        silentOutputFrames = 2147483647;
    }
}

std::shared_ptr<BaseParam> WebEffect::getParam (const std::string& paramSlug) const
{
    for (const auto& p : params)
        if (p->slugRef() == paramSlug)
            return p;
    return nullptr;
}

bool WebEffect::isReal() const
{
    return dynamic_cast<const PlaceholderEffect*> (this) == nullptr;
}

bool WebEffect::hasAutomation() const
{
    for (const auto& p : params)
        if (p->hasAutomation())
            return true;
    return false;
}

void WebEffect::resetToDefaults()
{
    for (const auto& p : params)
        p->resetToDefault();
}

zb::Result WebEffect::selectEffectParamTemplate (const std::string&)
{
    return zb::Result (false, -1, "unimplemented ");
}
