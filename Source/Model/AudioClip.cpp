#include "Model/AudioClip.h"

#include "Model/ClipClock.h"
#include "Model/MediaClipVector.h"
#include "UlvoPersistLog.h"
#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Model/AudioClip";
constexpr const char* PersistName = "pryx::AudioClip::Persist";
constexpr int MaxSourceChannels = 64;

// Saved audio tracks hand their clips to the clip list, which makes them through this.
const bool factoryInstalled = [] {
    MediaClipVector<AudioClip>::Factory = []() -> std::shared_ptr<MediaClip> { return std::make_shared<AudioClip>(); };
    return true;
}();

class ScopedTryRead
{
public:
    explicit ScopedTryRead(const juce::ReadWriteLock& l) noexcept : rw(l), entered(l.tryEnterRead()) {}
    ~ScopedTryRead()
    {
        if (entered)
            rw.exitRead();
    }
    ScopedTryRead(const ScopedTryRead&) = delete;
    ScopedTryRead& operator=(const ScopedTryRead&) = delete;
    bool IsLocked() const noexcept { return entered; }

private:
    const juce::ReadWriteLock& rw;
    const bool entered;
};

// A time as a frame count at `rate`; false for a time that has no place on the timeline.
bool ToFrames(const Time& t, double rate, int64_t& frames) noexcept
{
    const Time seconds = ClipClock::ConvertTo(t, Time::Seconds);
    if (seconds.GetKind() != Time::Seconds || !std::isfinite(seconds.GetValue()))
        return false;
    frames = static_cast<int64_t>(std::llround(seconds.GetValue() * rate));
    return true;
}

// A length starting at `at` in frames; 0 when it cannot be measured or is negative.
int64_t LengthFrames(const Time& at, const Time& length, double rate) noexcept
{
    int64_t frames = 0;
    if (!ToFrames(ClipClock::LengthAt(at, length, Time::Seconds), rate, frames))
        return 0;
    return std::max<int64_t>(0, frames);
}

int64_t FloorDiv(int64_t a, int64_t b) noexcept
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
} // namespace

juce::String ReplacePathSeparators(const juce::String& text)
{
    return text.replaceCharacter('/', '-').replaceCharacter('\\', '-');
}

AudioClip::AudioClip() = default;

AudioClip::AudioClip(const AudioClip& other) : MediaClip(other)
{
    SetMediaFolder(other.GetMediaFolder());
    m_dOriginalTempo = other.m_dOriginalTempo;
    m_bIsMetronomeClip = other.m_bIsMetronomeClip;
    if (other.reader != nullptr)
        OpenMediaFile();
    MarkTrackClipListChanged();
}

AudioClip::~AudioClip()
{
    if (IsInitialized())
        Uninitialize();
}

// ---- Source -------------------------------------------------------------------------------------

std::shared_ptr<juce::AudioFormatReader> AudioClip::OpenReader(const juce::File& file, juce::String& error)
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

bool AudioClip::SetAudioSource(std::shared_ptr<juce::AudioFormatReader> newReader)
{
    std::unique_ptr<Source> decoded;
    juce::String error;
    if (newReader != nullptr)
    {
        const int channels = static_cast<int>(newReader->numChannels);
        const int64_t length = newReader->lengthInSamples;
        const double rate = newReader->sampleRate;
        if (channels <= 0 || channels > MaxSourceChannels || !(rate >= 1000.0 && rate <= 768000.0) || length <= 0)
            error = "The audio file holds no playable audio";
        else if (length > MaxSourceSamples / channels)
            error = "The audio file is too long to open";
        else
        {
            decoded = std::make_unique<Source>();
            decoded->sampleRate = rate;
            decoded->samples.setSize(channels, static_cast<int>(length));
            if (!newReader->read(&decoded->samples, 0, static_cast<int>(length), 0, true, true))
            {
                error = "The audio file could not be decoded";
                decoded.reset();
            }
        }
        if (decoded == nullptr)
            newReader.reset();
    }

    const int channels = decoded != nullptr ? decoded->samples.getNumChannels() : 0;
    const double seconds = decoded != nullptr ? decoded->samples.getNumSamples() / decoded->sampleRate : 0.0;
    {
        // The old source is released after the lock, outside the audio thread's reach.
        const juce::ScopedWriteLock lock(regionLock);
        std::swap(source, decoded);
        reader = std::move(newReader);
        m_nNumChannels = channels;
    }
    decoded.reset();
    SetSourceLength(Time::FromSeconds(seconds));
    sourceError = error;
    if (error.isNotEmpty())
        juce::Logger::writeToLog("AudioClip: " + error);
    return error.isEmpty();
}

bool AudioClip::OpenMediaFile()
{
    juce::File file;
    juce::String error;
    std::shared_ptr<juce::AudioFormatReader> opened;
    if (!ResolveMediaFilePath(file))
        error = "Audio file not found: " + GetFileName();
    else
        opened = OpenReader(file, error);
    if (opened == nullptr)
    {
        SetAudioSource({});
        sourceError = error;
        juce::Logger::writeToLog("AudioClip: " + error);
        return false;
    }
    return SetAudioSource(std::move(opened));
}

bool AudioClip::HasJsonSidecar() const
{
    juce::File media;
    if (!ResolveMediaFilePath(media))
        return false;
    return media.withFileExtension("json").existsAsFile();
}

juce::String AudioClip::GetAssetMD5() const
{
    if (m_AssetMD5.isNotEmpty())
        return m_AssetMD5;
    const juce::String path = GetFilePath(true);
    const juce::File file = juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
    // Saved projects may carry either separator in the name.
    const juce::String name = path.fromLastOccurrenceOf("/", false, false).fromLastOccurrenceOf("\\", false, false);
    const int64_t size = file.existsAsFile() ? std::max<int64_t>(0, file.getSize()) : 0;

    juce::MemoryOutputStream bytes(1200);
    bytes.write(name.toRawUTF8(), name.getNumBytesAsUTF8());
    const juce::String digits(size);
    bytes.write(digits.toRawUTF8(), digits.getNumBytesAsUTF8());
    if (size > 0)
    {
        // Only the head: large recordings would make this slow, and the name and size already
        // tell most files apart.
        juce::FileInputStream in(file);
        if (in.openedOk())
            bytes.writeFromInputStream(in, std::min<int64_t>(size, 1024));
    }
    // The digest is a cache of the media; filling it does not change the clip.
    auto& digest = const_cast<AudioClip*>(this)->m_AssetMD5;
    digest = juce::MD5(bytes.getData(), bytes.getDataSize()).toHexString();
    return digest;
}

void AudioClip::DeleteMediaFiles()
{
    // The file is closed before it goes.
    SetAudioSource({});
    MediaClip::DeleteMediaFiles();
}

int AudioClip::AddRegion(const Time& position, const Time& dataStart, const Time& dataLength, const Time&)
{
    if (reader == nullptr)
        return -1;
    Time start = dataStart;
    if (start.GetKind() != Time::Seconds || start.IsNegative())
        start = Time::FromSeconds(0.0);
    Time length = dataLength;
    if (length.GetKind() != Time::Invalid && length.GetKind() != Time::Seconds)
        length = Time::MakeInvalid();
    if (length.GetKind() == Time::Invalid || length.IsNegative())
        length = GetSourceLength();
    return MediaClip::AddRegion(position, start, length, Time::MakeInvalid());
}

// ---- Rendering ----------------------------------------------------------------------------------

float AudioClip::SampleAt(const Source& src, int channel, double position, bool wrap) noexcept
{
    const int64_t total = src.samples.getNumSamples();
    if (total <= 0)
        return 0.0f;
    if (wrap)
    {
        position = std::fmod(position, static_cast<double>(total));
        if (position < 0.0)
            position += static_cast<double>(total);
    }
    const float* data = src.samples.getReadPointer(channel);
    auto at = [&](int64_t i) -> float {
        if (wrap)
            i = ((i % total) + total) % total;
        return i >= 0 && i < total ? data[i] : 0.0f;
    };
    const double whole = std::floor(position);
    const auto i = static_cast<int64_t>(whole);
    const double x = position - whole;
    if (x == 0.0)
        return at(i);
    const double y0 = at(i - 1), y1 = at(i), y2 = at(i + 1), y3 = at(i + 2);
    const double value = -x * (x - 1.0) * (x - 2.0) / 6.0 * y0 + (x + 1.0) * (x - 1.0) * (x - 2.0) / 2.0 * y1
                         - (x + 1.0) * x * (x - 2.0) / 2.0 * y2 + (x + 1.0) * x * (x - 1.0) / 6.0 * y3;
    return static_cast<float>(value);
}

void AudioClip::ReadSource(juce::AudioBuffer<float>& out, int outOffset, int count, double sourceFrame, double step,
                           bool wrap) const noexcept
{
    const int channels = std::min(out.getNumChannels(), source->samples.getNumChannels());
    for (int c = 0; c < channels; ++c)
    {
        float* dest = out.getWritePointer(c, outOffset);
        for (int i = 0; i < count; ++i)
            dest[i] = SampleAt(*source, c, (sourceFrame + i) * step, wrap);
    }
}

pz::Result AudioClip::RenderRegion(int index, const Time& blockStart, int64_t numFrames, juce::AudioBuffer<float>& out,
                                   int64_t& firstWrittenFrame, int sampleRate)
{
    const ScopedTryRead lock(regionLock);
    if (!lock.IsLocked())
        return pz::Result_Success;
    if (index < 0 || index >= GetRegionCount())
        return pz::Result_OutOfRange;
    firstWrittenFrame = -1;
    if (m_nNumChannels == 0 || source == nullptr || numFrames <= 0 || sampleRate <= 0
        || numFrames > std::numeric_limits<int>::max())
    {
        out.clear();
        return pz::Result_Success;
    }
    const int frameCount = static_cast<int>(numFrames);
    if (out.getNumChannels() != m_nNumChannels || out.getNumSamples() != frameCount)
        out.setSize(m_nNumChannels, frameCount, false, false, true);

    const Region region = GetRegion(index);
    const double rate = static_cast<double>(sampleRate);
    int64_t f = 0, R = 0, E = 0;
    if (!ToFrames(blockStart, rate, f) || !ToFrames(region.GetRenderStart(), rate, R) || !ToFrames(region.GetRenderEnd(), rate, E))
        return pz::Result_Success;
    const int64_t G = f + numFrames;
    const bool metronome = m_bIsMetronomeClip;
    const bool loop = region.IsLoop();

    const int64_t fadeInLength = metronome ? 0 : LengthFrames(region.GetRenderStart(), region.GetFadeInLength(), rate);
    const int64_t fadeOutLength = metronome ? 0 : LengthFrames(region.GetRenderEnd(), region.GetFadeOutLength(), rate);
    const int64_t fadeInStart = region.IsFadeInPre() ? R - fadeInLength : R;
    const int64_t fadeOutStart = region.IsFadeOutPost() ? E : E - fadeOutLength;
    const int64_t fadeOutEnd = fadeOutStart + fadeOutLength;
    const int64_t soundingEnd = std::max(E, fadeOutEnd);
    if (f >= soundingEnd || G <= std::min(fadeInStart, R))
        return pz::Result_Success;

    int64_t B = R;
    const int64_t dataLength = LengthFrames(region.GetRenderStart(), region.GetDataLengthStretched(), rate);
    int64_t V = B + dataLength;
    const Time dataStartSeconds = ClipClock::ConvertTo(region.GetDataStart(), Time::Seconds);
    int64_t D = 0;
    if (dataStartSeconds.GetKind() == Time::Seconds && dataStartSeconds.GetValue() > 0.0)
        D = static_cast<int64_t>(std::min(dataStartSeconds.GetValue() * rate, 1.0e15));
    if (loop)
    {
        // A cycle without length would never advance.
        if (dataLength <= 0)
            return pz::Result_Success;
        B += dataLength * FloorDiv(f - B, dataLength);
        V = B + dataLength;
    }
    else
    {
        if (region.IsFadeInPre())
        {
            B -= fadeInLength;
            D = std::max<int64_t>(0, D - fadeInLength);
        }
        if (region.IsFadeOutPost())
            V += fadeOutLength;
    }
    const int64_t period = V - B;
    const double step = source->sampleRate / rate;
    const int64_t guardLength = std::llround(rate * 0.005);
    bool cleared = false;

    while (B < G)
    {
        const int64_t from = std::max({ f, B, loop ? R : B });
        const int64_t to = std::min({ G, V, soundingEnd });
        if (to > from)
        {
            if (!cleared)
            {
                // The region owns the rest of the block: nothing stale stays behind its end.
                out.clear();
                cleared = true;
            }
            const int offset = static_cast<int>(from - f);
            const int count = static_cast<int>(to - from);
            ReadSource(out, offset, count, static_cast<double>(D + (from - B)), step, loop);
            if (!metronome)
            {
                const bool guarded = loop && V < soundingEnd && guardLength > 0;
                for (int64_t t = from; t < to; ++t)
                {
                    double gain = 1.0;
                    if (fadeInLength > 0 && t >= fadeInStart && t < fadeInStart + fadeInLength)
                        gain *= static_cast<double>(t - fadeInStart) / static_cast<double>(fadeInLength);
                    if (fadeOutLength > 0 && t >= fadeOutStart && t < fadeOutEnd)
                        gain *= static_cast<double>(fadeOutEnd - t) / static_cast<double>(fadeOutLength);
                    if (guarded && t >= V - guardLength)
                        gain *= static_cast<double>(V - t) / static_cast<double>(guardLength);
                    if (gain != 1.0)
                        for (int c = 0; c < out.getNumChannels(); ++c)
                            out.getWritePointer(c)[t - f] *= static_cast<float>(gain);
                }
            }
            if (firstWrittenFrame < 0)
                firstWrittenFrame = offset;
        }
        if (!loop)
            break;
        B += period;
        V += period;
        if (B >= soundingEnd)
            break;
    }
    return pz::Result_Success;
}

pz::Result AudioClip::ReadPreview(int64_t position, int64_t endFrame, juce::AudioBuffer<float>& out, int64_t startFrame,
                                  int sampleRate, bool loop)
{
    if (position < 0 || endFrame < 0 || startFrame < 0 || sampleRate <= 0)
        return pz::Result_Error;
    // The audio thread never waits for the lock, so the region checks come after trying it.
    const ScopedTryRead lock(regionLock);
    if (!lock.IsLocked())
        return pz::Result_Success;
    if (GetRegionCount() != 1 || GetRegion(0).GetPosition().GetKind() != Time::Seconds)
        return pz::Result_Error;
    if (m_nNumChannels == 0 || source == nullptr)
    {
        out.clear();
        return pz::Result_Success;
    }
    if (out.getNumChannels() != m_nNumChannels)
        out.setSize(m_nNumChannels, out.getNumSamples(), true, false, true);
    const Region region = GetRegion(0);
    const double rate = static_cast<double>(sampleRate);
    int64_t renderEnd = 0, dataStart = 0;
    if (!ToFrames(region.GetRenderEnd(), rate, renderEnd) || position >= renderEnd)
        return pz::Result_Success;
    ToFrames(region.GetDataStart(), rate, dataStart);
    const int64_t dataLength = LengthFrames(region.GetRenderStart(), region.GetDataLengthStretched(), rate);
    const int64_t last = std::min<int64_t>(out.getNumSamples(), std::min(endFrame, dataLength - position + startFrame));
    const int64_t count = last - startFrame;
    if (count > 0)
    {
        const int64_t sourceStart = std::max<int64_t>(0, position + startFrame - dataStart);
        ReadSource(out, static_cast<int>(startFrame), static_cast<int>(count), static_cast<double>(sourceStart),
                   source->sampleRate / rate, loop);
    }
    return pz::Result_Success;
}

// ---- Persistence --------------------------------------------------------------------------------

pz::Result AudioClip::PersistAudioClip(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
    {
        pz::Error::LogResult(pz::Result_Error, SourcePath, PersistName, __LINE__);
        return pz::Result_Error;
    }
    pz::Result result = pz::Result_Success;
    auto step = [&](pz::Result r, int line) {
        if (r == pz::Result_Success)
            return false;
        if (result == pz::Result_Success)
            result = r;
        pz::Error::LogResult(r, SourcePath, PersistName, line);
        return !pz::UlvoPersist::KeepGoingOnError;
    };
    if (step(ddx.Xfer(MediaClip::GetPersistObject()), __LINE__))
        return result;
    double tempo = m_dOriginalTempo;
    if (step(ddx.Xfer(tempo), __LINE__))
        return result;
    if (!ddx.IsSaving())
    {
        // A tempo no project could hold is damage.
        if (!std::isfinite(tempo) || tempo <= 0.0 || tempo > 10000.0)
            step(pz::Result_BadRead, __LINE__);
        else
            m_dOriginalTempo = tempo;
    }
    return result;
}

pz::Result AudioClip::OnAudioClipPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    // A missing media file is listed by the clip's error and plays silence; the project still loads.
    if (!ddx.IsSaving())
        OpenMediaFile();
    return pz::Result_Success;
}
} // namespace pryx
