#pragma once

// Built-in pictures (SVG text or an encoded bitmap) parsed once per process; every caller gets its
// own copy recoloured from the placeholder colours. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

namespace pz::View::Presentation
{
using OptionalColour = std::optional<juce::Colour>;

// Placeholder colours of the built-in pictures.
constexpr uint32_t PrimaryKeyColour = 0xff000000u;
constexpr uint32_t SecondaryKeyColour = 0xff123456u;
constexpr uint32_t SecondaryKeyColourHalf = 0x80123456u;
constexpr uint32_t TertiaryKeyColour = 0xff234567u;

// The colour a drawable was last given as its main colour (opaque black when never recoloured).
juce::Colour GetCurrentColour(const juce::Drawable& drawable);
// Replaces the drawable's main colour by the given one when it differs, and records it.
void SetCurrentColour(juce::Drawable& drawable, juce::Colour colour);

class ImageCache : public juce::DeletedAtShutdown, private juce::Timer
{
public:
    ImageCache();
    ~ImageCache() override;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED(ImageCache, false)

    // A new recoloured copy of the picture at this address; empty when the data gives no picture.
    // The address is the key: the length of a later request is not looked at.
    std::shared_ptr<juce::Drawable> GetDrawable(const void* data, size_t size, OptionalColour primary,
                                                OptionalColour secondary, OptionalColour tertiary);

    static std::shared_ptr<juce::Drawable> GetSvgImage(const void* data, size_t size, OptionalColour primary = {},
                                                       OptionalColour secondary = {}, OptionalColour tertiary = {});
    // A copy the caller owns outright.
    static std::unique_ptr<juce::Drawable> GetImage(const void* data, size_t size, OptionalColour primary = {},
                                                    OptionalColour secondary = {}, OptionalColour tertiary = {});

    // Lets go of every picture asked for only once (the timer does this every two minutes).
    void Purge();

    // How often the picture at this address was asked for since its entry was made (0: no entry).
    uint64_t GetRequestCount(const void* data) const;
    size_t GetEntryCount() const noexcept { return entries.size(); }
    // How many times picture data was decoded.
    uint64_t GetDecodeCount() const noexcept { return decodeCount; }

private:
    struct Entry
    {
        std::shared_ptr<juce::Drawable> drawable;
        uint64_t requestCount = 0;
        size_t size = 0;
    };

    void timerCallback() override;
    Entry& GetEntry(const void* data, size_t size);
    static std::unique_ptr<juce::Drawable> Decode(const void* data, size_t size);

    std::unordered_map<const void*, Entry> entries;
    uint64_t decodeCount = 0;
};
} // namespace pz::View::Presentation
