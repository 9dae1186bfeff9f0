#include "Model/AudioClip.h"

#include "Model/ClipClock.h"
#include "Model/MediaClipVector.h"
#include "Time/TempoMap.h"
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
    if (other.source != nullptr)
        OpenMediaFile();
    // The stretcher is not shared: the copy makes its own for the points it copied.
    if (m_bIsDefaultStretched)
    {
        CreateStretcher();
        if (GetRegionCount() > 0)
            ApplySyncPoints(GetRegionDefaultSyncPoints(0));
    }
    else if (m_bIsFollowTempoStretched)
    {
        CreateStretcher();
        OnTimeManagerChanged();
    }
    MarkTrackClipListChanged();
}

AudioClip::~AudioClip()
{
    DestroyStretcher();
    if (IsInitialized())
        Uninitialize();
}

// ---- Source -------------------------------------------------------------------------------------

std::shared_ptr<juce::AudioFormatReader> AudioClip::OpenReader(const juce::File& file, juce::String& error)
{
    return MediaCache::OpenReader(file, error);
}

bool AudioClip::SetSource(std::shared_ptr<const Source> media, const juce::String& error)
{
    const int channels = media != nullptr ? media->samples.getNumChannels() : 0;
    const double seconds = media != nullptr ? media->samples.getNumSamples() / media->sampleRate : 0.0;
    {
        // The old source is released after the lock, outside the audio thread's reach.
        const juce::ScopedWriteLock lock(regionLock);
        std::swap(source, media);
        m_nNumChannels = channels;
    }
    media.reset();
    SetSourceLength(Time::FromSeconds(seconds));
    sourceError = error;
    if (error.isNotEmpty())
        juce::Logger::writeToLog("AudioClip: " + error);
    return error.isEmpty();
}

bool AudioClip::SetAudioSource(std::shared_ptr<juce::AudioFormatReader> newReader)
{
    if (newReader == nullptr)
        return SetSource({}, {});
    juce::String error;
    auto media = MediaCache::Decode(std::move(newReader), error);
    return SetSource(std::move(media), error);
}

bool AudioClip::OpenAudioFile(const juce::File& file)
{
    juce::String error;
    auto media = MediaCache::GetInstance().Open(file, error);
    return SetSource(std::move(media), error);
}

bool AudioClip::OpenMediaFile()
{
    juce::File file;
    if (!ResolveMediaFilePath(file))
        return SetSource({}, "Audio file not found: " + GetFileName());
    return OpenAudioFile(file);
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
    if (source == nullptr)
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

    // Stretched playback pulls from the stretcher, which the audio thread may only try to take. A busy
    // stretcher, or one made for another rate, leaves the block silent (plain reading would be wrong audio);
    // without a stretcher the clip plays plainly.
    std::unique_lock<std::recursive_mutex> stretchLock(m_stretchMutex, std::defer_lock);
    const bool follow = m_bIsFollowTempoStretched;
    if ((follow || m_bIsDefaultStretched) && !stretchLock.try_lock())
        return pz::Result_Success;
    const bool stretched = stretchLock.owns_lock() && m_pAudioStretch != nullptr;
    if (stretched && m_pAudioStretch->GetSampleRate() != sampleRate)
        return pz::Result_Success;
    int64_t B = R;
    // Following the tempo, the stretcher's points span the whole region.
    const int64_t dataLength = stretched && follow
                                   ? E - R
                                   : LengthFrames(region.GetRenderStart(), region.GetDataLengthStretched(), rate);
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
    if (stretched)
    {
        StretchInputMap map;
        map.follow = follow;
        map.wrap = loop;
        map.step = step;
        if (follow)
        {
            map.loopFrames = std::max<int64_t>(1, std::llround(std::min(
                                                      ClipClock::ConvertTo(region.GetDataLength(), Time::Seconds).GetValue() * rate,
                                                      static_cast<double>(Time::MaxSamples))));
            map.dataStart = D;
            const Time position = ClipClock::ConvertTo(region.GetPosition(), Time::UTicks);
            const Time renderStart = ClipClock::ConvertTo(region.GetRenderStart(), Time::UTicks);
            const Time loopTicks = TicksAtTempo(ClipClock::ConvertTo(region.GetDataLength(), Time::Seconds), m_dOriginalTempo);
            if (position.GetKind() == Time::UTicks && renderStart.GetKind() == Time::UTicks
                && position.GetUTicks() != renderStart.GetUTicks() && loopTicks.GetUTicks() > 0)
            {
                const double L = static_cast<double>(loopTicks.GetUTicks());
                const double v = (static_cast<double>(renderStart.GetUTicks())
                                  - (static_cast<double>(position.GetUTicks()) - L)) / L * static_cast<double>(map.loopFrames);
                map.phase = static_cast<int64_t>(std::clamp(v, -1.0e15, 1.0e15));
            }
        }
        stretchInput = map;
    }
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
            if (stretched)
                ReadStretched(out, offset, count, from - (follow || !loop ? R : B));
            else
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

// ---- Stretching ---------------------------------------------------------------------------------

namespace
{
// Stretched frames are pulled through a scratch buffer of this many frames.
constexpr int StretchChunkFrames = 4096;

int64_t SecondsToFrames(double seconds, double rate) noexcept
{
    if (!std::isfinite(seconds) || seconds <= 0.0)
        return 0;
    if (seconds > static_cast<double>(Time::MaxSamples) / rate)
        return Time::MaxSamples;
    return std::llround(seconds * rate);
}

double Seconds(const Time& t) noexcept
{
    const Time s = ClipClock::ConvertTo(t, Time::Seconds);
    return s.GetKind() == Time::Seconds ? s.GetValue() : 0.0;
}
} // namespace

bool AudioClip::HasStretcher() const
{
    const std::lock_guard<std::recursive_mutex> lock(m_stretchMutex);
    return m_pAudioStretch != nullptr;
}

void AudioClip::DestroyStretcher()
{
    std::unique_ptr<CAudioStretch> old;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_stretchMutex);
        old = std::move(m_pAudioStretch);
        stretchNextOffset = -1;
    }
}

void AudioClip::CreateStretcher()
{
    if (!m_bIsDefaultStretched && !m_bIsFollowTempoStretched)
        return;
    const int rate = static_cast<int>(std::lround(ClipClock::GetSampleRate()));
    // The stretcher works on one or two channels; further channels of the file stay silent.
    const int channels = std::clamp<int>(m_nNumChannels, 1, 2);
    auto stretcher = std::make_unique<CAudioStretch>(rate, channels);
    stretcher->SetInputProvider(this);
    std::unique_ptr<CAudioStretch> old;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_stretchMutex);
        stretchScratch.assign(static_cast<size_t>(StretchChunkFrames * channels), 0.0f);
        old = std::move(m_pAudioStretch);
        m_pAudioStretch = std::move(stretcher);
        stretchNextOffset = -1;
    }
    if (!m_bIsPreview && GetRegionCount() > 0)
    {
        const ITimeManager* manager = ClipClock::GetTimeManager();
        const Time now = manager != nullptr ? manager->GetNowTime() : Time::FromUTicks(0);
        const double offset = Seconds(now) - Seconds(GetRegionPosition(0));
        const std::lock_guard<std::recursive_mutex> lock(m_stretchMutex);
        const int64_t frames = SecondsToFrames(std::max(0.0, offset), rate);
        if (m_pAudioStretch->SetPosition(frames))
            stretchNextOffset = frames;
    }
}

void AudioClip::RefreshStretch()
{
    if (m_bIsDefaultStretched)
    {
        const RegionSyncPoints points = GetRegionCount() > 0 ? GetRegionDefaultSyncPoints(0) : RegionSyncPoints();
        if (points.empty())
        {
            m_bIsDefaultStretched = false;
            DestroyStretcher();
            return;
        }
        CreateStretcher();
        ApplySyncPoints(points);
    }
    else if (m_bIsFollowTempoStretched)
    {
        m_bIsFollowTempoStretched = false;
        SetFollowTempoStretched(true);
    }
}

void AudioClip::SetFollowTempoStretched(bool on)
{
    if (on == m_bIsFollowTempoStretched || (on && IsAbsoluteTimebase()))
        return;
    if (!on)
    {
        DestroyStretcher();
        m_bIsFollowTempoStretched = false;
        if (GetRegionCount() > 0)
            SetRegionFollowTempoSyncPoints(0, {});
        return;
    }
    if (m_bIsDefaultStretched)
    {
        m_bIsDefaultStretched = false;
        if (GetRegionCount() > 0)
            SetRegionDefaultSyncPoints(0, {});
    }
    m_bIsFollowTempoStretched = true;
    if (GetRegionCount() > 0 && !GetRegion(0).IsLoop())
    {
        // The region lasts as many beats as its data holds at the source tempo.
        const Region region = GetRegion(0);
        const Time beats = TicksAtTempo(ClipClock::ConvertTo(region.GetDataLength(), Time::Seconds), m_dOriginalTempo);
        SetRegionRenderEnd(0, ClipClock::EndOf(region.GetRenderStart(), beats));
    }
    CreateStretcher();
    OnTimeManagerChanged();
}

void AudioClip::SetDefaultStretched(bool on)
{
    if (on == m_bIsDefaultStretched)
        return;
    if (!on)
    {
        DestroyStretcher();
        m_bIsDefaultStretched = false;
        if (GetRegionCount() > 0)
            SetRegionDefaultSyncPoints(0, {});
        return;
    }
    if (m_bIsFollowTempoStretched)
        SetFollowTempoStretched(false);
    m_bIsDefaultStretched = true;
    CreateStretcher();
    if (GetRegionCount() > 0)
        ApplySyncPoints(GetRegionDefaultSyncPoints(0));
}

void AudioClip::ApplySyncPoints(const RegionSyncPoints& points)
{
    {
        const std::lock_guard<std::recursive_mutex> lock(m_stretchMutex);
        if (m_pAudioStretch == nullptr || points.empty())
            return;
        const double rate = static_cast<double>(m_pAudioStretch->GetSampleRate());
        std::vector<AudioStretchBase::SyncPoint> converted;
        converted.reserve(points.size());
        for (const RegionSyncPoint& p : points)
            converted.push_back({ SecondsToFrames(Seconds(p.sourceTime), rate), SecondsToFrames(Seconds(p.targetTime), rate),
                                  p.syncFlag1, reinterpret_cast<const void*>(static_cast<uintptr_t>(p.syncValue)),
                                  p.syncFlag2 });
        m_pAudioStretch->SetSyncPoints(converted);
        m_pAudioStretch->SetPitch(0.0f);
    }
    const ITimeManager* manager = ClipClock::GetTimeManager();
    SyncStretchToTime(manager != nullptr ? manager->GetNowTime() : Time::FromUTicks(0));
}

Time AudioClip::GetDataLengthStretched() const
{
    const juce::ScopedReadLock lock(regionLock);
    if (GetRegionCount() == 0)
        return Time::MakeInvalid();
    return GetRegion(0).GetDataLengthStretched();
}

void AudioClip::OnTimeManagerChanged()
{
    if (m_bIsMetronomeClip || GetRegionCount() == 0 || IsAbsoluteTimebase())
        return;
    if (!m_bIsFollowTempoStretched || !HasStretcher())
        return;
    {
        // A new device rate needs a stretcher built for it.
        const std::lock_guard<std::recursive_mutex> lock(m_stretchMutex);
        if (m_pAudioStretch->GetSampleRate() != static_cast<int>(std::lround(ClipClock::GetSampleRate())))
            CreateStretcher();
    }
    const Region region = GetRegion(0);
    const double S = Seconds(region.GetRenderStart());
    double D = Seconds(region.GetRenderEnd()) - S;
    RegionSyncPoints points(1);
    const ITempoMap* tempo = ClipClock::GetTempoMap();
    if (tempo != nullptr && m_dOriginalTempo > 0.0)
    {
        const std::vector<TempoSegment> segments = tempo->GetSegments();
        const TempoSegment current = tempo->GetSegmentAtSeconds(S);
        const auto found = std::find(segments.begin(), segments.end(), current);
        double walked = 0.0, sourceSeconds = 0.0;
        for (auto it = found; it != segments.end(); ++it)
        {
            const auto following = std::next(it);
            const double m = following == segments.end()
                                 ? std::max(0.0, D)
                                 : std::clamp(following->startSeconds - (S + walked), 0.0, std::max(0.0, D));
            D -= m;
            walked += m;
            sourceSeconds += m * it->bpm / m_dOriginalTempo;
            RegionSyncPoint point;
            point.sourceTime = Time::FromSeconds(sourceSeconds);
            point.targetTime = Time::FromSeconds(walked);
            points.push_back(point);
        }
    }
    const double rate = ClipClock::GetSampleRate();
    if (SecondsToFrames(Seconds(points.back().targetTime), rate) <= 1)
        points.back().targetTime = Time::FromSeconds(2.0 / rate);
    SetRegionFollowTempoSyncPoints(0, points);
    ApplySyncPoints(points);
    Broadcast(EClipChangeHint::TempoFollowed, std::any());
}

void AudioClip::SyncStretchToTime(const Time& t)
{
    if (GetRegionCount() == 0 || m_bIsPreview)
        return;
    const Region region = GetRegion(0);
    double offset = std::max(0.0, Seconds(t) - Seconds(region.GetRenderStart()));
    if (region.IsLoop() && !m_bIsFollowTempoStretched)
    {
        const double L = Seconds(region.GetDataLengthStretched());
        if (L > 0.0)
            offset = std::fmod(offset, L);
    }
    SeekStretchSource(Time::FromSeconds(offset));
}

void AudioClip::SeekStretchSource(const Time& offset)
{
    const std::lock_guard<std::recursive_mutex> lock(m_stretchMutex);
    if (m_pAudioStretch == nullptr)
        return;
    const int64_t frames = SecondsToFrames(Seconds(offset), static_cast<double>(m_pAudioStretch->GetSampleRate()));
    stretchNextOffset = m_pAudioStretch->SetPosition(frames) ? frames : -1;
}

void AudioClip::ReadInput(int64_t position, int frames, float* destination)
{
    // Called from inside ReadStretched, which holds the region read lock and the stretch lock.
    const int channels = m_pAudioStretch != nullptr ? m_pAudioStretch->GetNumChannels() : 1;
    const StretchInputMap& map = stretchInput;
    if (source == nullptr || frames <= 0)
    {
        std::fill(destination, destination + static_cast<size_t>(std::max(0, frames) * channels), 0.0f);
        return;
    }
    const int fileChannels = source->samples.getNumChannels();
    for (int k = 0; k < frames; ++k)
    {
        int64_t frame = position + k;
        if (map.follow)
            frame = map.dataStart + (frame + map.phase) % map.loopFrames;
        const double at = static_cast<double>(frame) * map.step;
        for (int c = 0; c < channels; ++c)
            destination[static_cast<size_t>(k * channels + c)] =
                frame < 0 ? 0.0f : SampleAt(*source, std::min(c, fileChannels - 1), at, map.wrap);
    }
}

void AudioClip::ReadStretched(juce::AudioBuffer<float>& out, int outOffset, int count, int64_t offset) noexcept
{
    const int channels = m_pAudioStretch->GetNumChannels();
    const int chunkCapacity = static_cast<int>(stretchScratch.size()) / std::max(1, channels);
    // Frames before the stretch start are silent; the stretcher starts at 0.
    if (offset < 0)
    {
        const int lead = static_cast<int>(std::min<int64_t>(count, -offset));
        for (int c = 0; c < out.getNumChannels(); ++c)
            out.clear(c, outOffset, lead);
        outOffset += lead;
        count -= lead;
        offset = 0;
    }
    if (count <= 0)
        return;
    // A jump (locate, loop, another block order) restarts the stretcher where this block needs it.
    if (offset != stretchNextOffset && !m_pAudioStretch->SetPosition(offset))
    {
        for (int c = 0; c < out.getNumChannels(); ++c)
            out.clear(c, outOffset, count);
        stretchNextOffset = -1;
        return;
    }
    int done = 0;
    while (done < count && chunkCapacity > 0)
    {
        const int n = std::min(chunkCapacity, count - done);
        m_pAudioStretch->Generate(stretchScratch.data(), n);
        for (int c = 0; c < out.getNumChannels(); ++c)
        {
            float* dest = out.getWritePointer(c, outOffset + done);
            if (c >= channels)
            {
                juce::FloatVectorOperations::clear(dest, n);
                continue;
            }
            for (int i = 0; i < n; ++i)
                dest[i] = stretchScratch[static_cast<size_t>(i * channels + c)];
        }
        done += n;
    }
    stretchNextOffset = offset + done;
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
    {
        OpenMediaFile();
        RefreshStretch();
    }
    return pz::Result_Success;
}
} // namespace pryx
