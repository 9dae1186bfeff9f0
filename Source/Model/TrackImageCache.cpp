#include "Model/TrackImageCache.h"

#include "Model/ITrackServices.h"
#include "Model/TrackIconTable.h"

#include <mutex>

namespace pryx
{
namespace
{
std::recursive_mutex creationMutex;
bool creating = false;
} // namespace

std::atomic<TrackImageCache*> TrackImageCache::instance { nullptr };

TrackImageCache* TrackImageCache::getInstance()
{
    if (auto* existing = instance.load(std::memory_order_acquire))
        return existing;

    std::scoped_lock lock(creationMutex);
    if (auto* existing = instance.load(std::memory_order_acquire))
        return existing;
    // A call made from inside the creation.
    if (creating)
        return nullptr;

    creating = true;
    TrackImageCache* created = nullptr;
    try
    {
        created = new TrackImageCache();
    }
    catch (...)
    {
        creating = false;
        throw;
    }
    creating = false;
    instance.store(created, std::memory_order_release);
    return created;
}

TrackImageCache::TrackImageCache()
{
    for (auto& [id, entry] : GetTrackIconTable())
        entry.drawable = std::shared_ptr<juce::Drawable>(MakeIcon(entry.svg).release());
}

TrackImageCache::~TrackImageCache()
{
    for (auto& [id, entry] : GetTrackIconTable())
        entry.drawable.reset();
    TrackImageCache* self = this;
    instance.compare_exchange_strong(self, nullptr);
}

std::shared_ptr<juce::Drawable> TrackImageCache::GetIcon(int32_t iconId) const
{
    if (!IsValidIconId(iconId))
        return nullptr;
    const auto& table = GetTrackIconTable();
    const auto it = table.find(iconId);
    return it != table.end() ? it->second.drawable : nullptr;
}

std::shared_ptr<juce::Drawable> TrackImageCache::GetDefaultIcon(int32_t trackType) const
{
    switch (trackType)
    {
        case 1: return GetIcon(47);
        case 2: return GetIcon(35);
        case 4: return GetIcon(29);
        case 8: return GetIcon(40);
        default: return nullptr;
    }
}

int32_t TrackImageCache::GetIconId(const std::shared_ptr<juce::Drawable>& drawable) const
{
    if (drawable == nullptr)
        return -1;
    for (const auto& [id, entry] : GetTrackIconTable())
        if (entry.drawable == drawable)
            return id;
    return -1;
}

void TrackImageCache::AppendIconChoices(std::vector<IconChoice>& entries) const
{
    const auto& table = GetTrackIconTable();
    for (int32_t id : GetChoosableIconIds())
    {
        const auto& entry = table.at(id);
        entries.push_back({ 1, entry.name, entry.drawable });
    }
}

std::vector<int32_t> TrackImageCache::GetChoosableIconIds() const
{
    const auto& table = GetTrackIconTable();
    std::vector<int32_t> ids;
    for (int32_t id : GetTrackIconOrder())
        if (id > 16 && table.count(id) != 0)
            ids.push_back(id);
    return ids;
}

std::unique_ptr<juce::Drawable> TrackImageCache::MakeIcon(std::string_view svg)
{
    return GetTrackServices()->MakeThemedImage(svg.data(), svg.size());
}
} // namespace pryx
