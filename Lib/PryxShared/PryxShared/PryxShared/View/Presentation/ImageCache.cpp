#include "PryxShared/View/Presentation/ImageCache.h"

namespace pz::View::Presentation
{
namespace
{
const juce::Identifier currentColourProperty("pryxCurrentColour");
constexpr int purgeIntervalMs = 120000;
} // namespace

juce::Colour GetCurrentColour(const juce::Drawable& drawable)
{
    const auto* value = drawable.getProperties().getVarPointer(currentColourProperty);
    return value != nullptr ? juce::Colour(static_cast<uint32_t>(static_cast<juce::int64>(*value)))
                            : juce::Colour(PrimaryKeyColour);
}

void SetCurrentColour(juce::Drawable& drawable, juce::Colour colour)
{
    const auto current = GetCurrentColour(drawable);
    if (current == colour)
        return;
    drawable.replaceColour(current, colour);
    drawable.getProperties().set(currentColourProperty, static_cast<juce::int64>(colour.getARGB()));
}

JUCE_IMPLEMENT_SINGLETON(ImageCache)

ImageCache::ImageCache()
{
    startTimer(purgeIntervalMs);
}

ImageCache::~ImageCache()
{
    stopTimer();
    clearSingletonInstance();
}

std::unique_ptr<juce::Drawable> ImageCache::Decode(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    if (size > 4)
    {
        const auto image = juce::ImageFileFormat::loadFrom(data, size);
        if (image.isValid())
        {
            auto drawable = std::make_unique<juce::DrawableImage>();
            drawable->setImage(image);
            return drawable;
        }
    }
    const auto text = juce::String::createStringFromData(data, static_cast<int>(size));
    if (const auto svg = juce::parseXMLIfTagMatches(text, "svg"))
        return juce::Drawable::createFromSVG(*svg);
    return {};
}

ImageCache::Entry& ImageCache::GetEntry(const void* data, size_t size)
{
    if (auto found = entries.find(data); found != entries.end())
    {
        ++found->second.requestCount;
        return found->second;
    }
    ++decodeCount;
    Entry entry;
    entry.drawable = Decode(data, size);
    entry.requestCount = 1;
    entry.size = size;
    return entries.emplace(data, std::move(entry)).first->second;
}

std::shared_ptr<juce::Drawable> ImageCache::GetDrawable(const void* data, size_t size, OptionalColour primary,
                                                        OptionalColour secondary, OptionalColour tertiary)
{
    const auto& entry = GetEntry(data, size);
    if (entry.drawable == nullptr)
        return {};
    std::shared_ptr<juce::Drawable> copy = entry.drawable->createCopy();
    if (primary)
        SetCurrentColour(*copy, *primary);
    if (secondary)
    {
        copy->replaceColour(juce::Colour(SecondaryKeyColour), *secondary);
        copy->replaceColour(juce::Colour(SecondaryKeyColourHalf), secondary->withAlpha(static_cast<juce::uint8>(0x80)));
    }
    if (tertiary)
        copy->replaceColour(juce::Colour(TertiaryKeyColour), *tertiary);
    return copy;
}

std::shared_ptr<juce::Drawable> ImageCache::GetSvgImage(const void* data, size_t size, OptionalColour primary,
                                                        OptionalColour secondary, OptionalColour tertiary)
{
    auto* cache = getInstance();
    return cache != nullptr ? cache->GetDrawable(data, size, primary, secondary, tertiary) : nullptr;
}

std::unique_ptr<juce::Drawable> ImageCache::GetImage(const void* data, size_t size, OptionalColour primary,
                                                     OptionalColour secondary, OptionalColour tertiary)
{
    const auto shared = GetSvgImage(data, size, primary, secondary, tertiary);
    if (shared == nullptr)
        return nullptr;
    auto copy = shared->createCopy();
    // A copy starts without the recorded main colour; carry it over so a later recolouring works.
    if (const auto* colour = shared->getProperties().getVarPointer(currentColourProperty))
        copy->getProperties().set(currentColourProperty, *colour);
    return copy;
}

void ImageCache::Purge()
{
    for (auto it = entries.begin(); it != entries.end();)
        it = it->second.requestCount == 1 ? entries.erase(it) : std::next(it);
}

void ImageCache::timerCallback()
{
    Purge();
}

uint64_t ImageCache::GetRequestCount(const void* data) const
{
    const auto found = entries.find(data);
    return found != entries.end() ? found->second.requestCount : 0;
}
} // namespace pz::View::Presentation
