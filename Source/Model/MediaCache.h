#pragma once

// Decoded audio shared by every clip that plays the same file. Clips of one file hold one entry:
// one open reader and one copy of the samples. An entry lives as long as some clip holds it.
//
// Threads: entries are opened and released on the message thread (or any thread that is not the
// audio thread); the cache's lock is never taken on the render path. An entry's samples never
// change after it is made, so the audio thread reads them through a clip without locking here.
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace pryx
{
class MediaCache
{
public:
    // Longer sources are refused rather than held in memory.
    static constexpr int64_t MaxSourceSamples = int64_t(1) << 27;
    static constexpr int MaxSourceChannels = 64;

    // One decoded file; immutable once made.
    struct Media
    {
        // Kept open for callers that read the file itself (message thread only: a reader is not
        // safe to share between threads).
        std::shared_ptr<juce::AudioFormatReader> reader;
        juce::AudioBuffer<float> samples;
        double sampleRate = 44100.0;
    };

    // The process's cache.
    static MediaCache& GetInstance();

    // The media of `file`, decoded once per canonical path and modification time; null with
    // `error` set when the file is missing, not audio, or cannot be held.
    std::shared_ptr<const Media> Open(const juce::File& file, juce::String& error);

    // Decodes a reader that has no file behind it (memory, a stream); never shared.
    static std::shared_ptr<const Media> Decode(std::shared_ptr<juce::AudioFormatReader> reader, juce::String& error);

    // Opens a WAV, FLAC or Ogg reader on `file`; null with `error` set.
    static std::shared_ptr<juce::AudioFormatReader> OpenReader(const juce::File& file, juce::String& error);

    // How many files are held open now.
    size_t GetOpenCount() const;

    MediaCache(const MediaCache&) = delete;
    MediaCache& operator=(const MediaCache&) = delete;

private:
    MediaCache() = default;

    struct Key
    {
        std::string path; // canonical
        int64_t modified = 0;
        // The clock behind modification times is coarse: a file rewritten twice in one tick is
        // still told apart by its size or, when replaced, its inode.
        int64_t size = 0;
        uint64_t inode = 0;
        uint64_t device = 0;
        bool operator<(const Key& other) const noexcept
        {
            return std::tie(path, modified, size, inode, device)
                 < std::tie(other.path, other.modified, other.size, other.inode, other.device);
        }
    };

    struct Entry
    {
        std::weak_ptr<const Media> media;
        // Spellings of the path that led here, so that the next clip of a project skips the
        // canonical path's walk.
        std::vector<std::string> aliases;
    };

    // Called when the last holder of an entry lets go.
    void Forget(const Key& key);

    mutable std::mutex lock;
    std::map<Key, Entry> entries;
    std::map<std::string, Key> aliases;
};
} // namespace pryx
