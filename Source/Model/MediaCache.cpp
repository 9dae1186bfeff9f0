#include "Model/MediaCache.h"

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

namespace pryx
{
MediaCache& MediaCache::GetInstance()
{
    // Never destroyed: clips released during static destruction still find it.
    static MediaCache* instance = new MediaCache();
    return *instance;
}

std::shared_ptr<juce::AudioFormatReader> MediaCache::OpenReader(const juce::File& file, juce::String& error)
{
    if (!file.existsAsFile())
    {
        error = "Audio file not found: " + file.getFileName();
        return {};
    }
    juce::AudioFormatManager formats;
    formats.registerFormat(new juce::WavAudioFormat(), true);
    formats.registerFormat(new juce::FlacAudioFormat(), false);
    formats.registerFormat(new juce::OggVorbisAudioFormat(), false);
    std::shared_ptr<juce::AudioFormatReader> opened(formats.createReaderFor(file));
    if (opened == nullptr)
    {
        error = "Not a readable audio file: " + file.getFileName();
        return {};
    }
    return opened;
}

std::shared_ptr<const MediaCache::Media> MediaCache::Decode(std::shared_ptr<juce::AudioFormatReader> reader,
                                                            juce::String& error)
{
    if (reader == nullptr)
    {
        error = "No audio source";
        return {};
    }
    const int channels = static_cast<int>(reader->numChannels);
    const int64_t length = reader->lengthInSamples;
    const double rate = reader->sampleRate;
    if (channels <= 0 || channels > MaxSourceChannels || !(rate >= 1000.0 && rate <= 768000.0) || length <= 0)
    {
        error = "The audio file holds no playable audio";
        return {};
    }
    if (length > MaxSourceSamples / channels)
    {
        error = "The audio file is too long to open";
        return {};
    }
    auto media = std::make_shared<Media>();
    media->sampleRate = rate;
    media->samples.setSize(channels, static_cast<int>(length));
    if (!reader->read(&media->samples, 0, static_cast<int>(length), 0, true, true))
    {
        error = "The audio file could not be decoded";
        return {};
    }
    media->reader = std::move(reader);
    return media;
}

std::shared_ptr<const MediaCache::Media> MediaCache::Open(const juce::File& file, juce::String& error)
{
    const std::string given = file.getFullPathName().toStdString();
    struct stat status {};
    if (given.empty() || ::stat(given.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    {
        error = "Audio file not found: " + file.getFileName();
        return {};
    }
    Key key;
    key.modified = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    key.size = static_cast<int64_t>(status.st_size);
    key.inode = static_cast<uint64_t>(status.st_ino);
    key.device = static_cast<uint64_t>(status.st_dev);

    {
        const std::lock_guard<std::mutex> guard(lock);
        // A known spelling of the path counts only while it still names the same unchanged file.
        if (const auto alias = aliases.find(given); alias != aliases.end())
        {
            const Key& known = alias->second;
            if (known.modified == key.modified && known.size == key.size && known.inode == key.inode
                && known.device == key.device)
            {
                key.path = alias->second.path;
                if (const auto found = entries.find(key); found != entries.end())
                    if (auto held = found->second.media.lock())
                        return held;
            }
        }
    }

    if (key.path.empty())
    {
        std::error_code failed;
        key.path = std::filesystem::canonical(std::filesystem::path(given), failed).string();
        if (failed)
        {
            error = "Audio file not found: " + file.getFileName();
            return {};
        }
        const std::lock_guard<std::mutex> guard(lock);
        if (const auto found = entries.find(key); found != entries.end())
            if (auto held = found->second.media.lock())
            {
                found->second.aliases.push_back(given);
                aliases[given] = key;
                return held;
            }
    }

    // Decoded outside the lock: a long file must not hold up clips opening other files.
    auto reader = OpenReader(juce::File(juce::String(key.path)), error);
    if (reader == nullptr)
        return {};
    std::shared_ptr<const Media> decoded = Decode(std::move(reader), error);
    if (decoded == nullptr)
        return {};

    // The entry leaves the map with its last holder; the samples go with the decoded copy.
    std::shared_ptr<const Media> shared(decoded.get(), [this, key, keep = decoded](const Media*) mutable {
        Forget(key);
        keep.reset();
    });
    decoded.reset();
    const std::lock_guard<std::mutex> guard(lock);
    Entry& slot = entries[key];
    aliases[given] = key;
    if (std::find(slot.aliases.begin(), slot.aliases.end(), given) == slot.aliases.end())
        slot.aliases.push_back(given);
    // Another thread may have opened the same file meanwhile: use the first one. Ours is released
    // after the lock, as `shared` was made before the guard.
    if (auto held = slot.media.lock())
        return held;
    slot.media = shared;
    return shared;
}

void MediaCache::Forget(const Key& key)
{
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = entries.find(key);
    // A newer entry for the same key may already stand in the slot.
    if (found == entries.end() || !found->second.media.expired())
        return;
    for (const std::string& alias : found->second.aliases)
        if (const auto a = aliases.find(alias); a != aliases.end() && !(a->second < key) && !(key < a->second))
            aliases.erase(a);
    entries.erase(found);
}

size_t MediaCache::GetOpenCount() const
{
    const std::lock_guard<std::mutex> guard(lock);
    size_t count = 0;
    for (const auto& [key, entry] : entries)
        count += entry.media.expired() ? 0 : 1;
    return count;
}
} // namespace pryx
