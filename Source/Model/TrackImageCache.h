#pragma once

// Hands out the built-in track icons as shared drawables, made once, and tells which icon a
// drawable is, so a track can store its image as an icon id.
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <string_view>
#include <vector>

namespace pryx
{
class TrackImageCache final : public juce::DeletedAtShutdown
{
public:
    struct IconChoice
    {
        int flag = 1;
        juce::String name;
        std::shared_ptr<juce::Drawable> drawable;
    };

    // Created on first use; empty when called again while the instance is being created.
    static TrackImageCache* getInstance();

    ~TrackImageCache() override;

    std::shared_ptr<juce::Drawable> GetIcon(int32_t iconId) const;
    // 47, 35, 29 or 40 for track type 1, 2, 4 or 8; empty for anything else.
    std::shared_ptr<juce::Drawable> GetDefaultIcon(int32_t trackType) const;
    static bool IsValidIconId(int32_t iconId) noexcept { return static_cast<uint32_t>(iconId) <= 70u; }
    // The id whose cached drawable is this very object; -1 when none is.
    int32_t GetIconId(const std::shared_ptr<juce::Drawable>& drawable) const;
    void AppendIconChoices(std::vector<IconChoice>& entries) const;
    std::vector<int32_t> GetChoosableIconIds() const;
    static std::unique_ptr<juce::Drawable> MakeIcon(std::string_view svg);

private:
    TrackImageCache();

    static std::atomic<TrackImageCache*> instance;
};
} // namespace pryx
