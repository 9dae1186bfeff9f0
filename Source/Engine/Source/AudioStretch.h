#pragma once

// The application's time-stretcher: the engine library's sync-point stretch core behind a small
// virtual interface. An audio clip that is stretched or follows the tempo owns one, feeds it source
// audio through IInputProvider, hands it its sync points and pulls stretched audio block by block.
//
// The wrapper serialises its own members with its state lock; the core itself is not thread-safe, so
// an owner that positions or re-maps it from the message thread while the audio thread generates must
// keep the two apart (the audio clip does so with a lock the audio thread only tries).
#include "Engine/Source/AudioBufferHelpers.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class AudioStretchSyncCore;

class AudioStretchBase
{
public:
    struct SyncPoint
    {
        int64_t sourcePosition = 0; // sample in the source audio
        int64_t timelinePosition = 0; // sample in the stretched output, from the clip start
        bool flag = false; // carried to the core (a new passage starts here)
        const void* marker = nullptr; // the clip's marker the point came from; not owned
        bool secondFlag = false; // carried to the core
    };

    class IInputProvider
    {
    public:
        virtual ~IInputProvider() = default;
        // Fills `frames` interleaved frames of source audio from `position`.
        virtual void ReadInput(int64_t position, int frames, float* destination) = 0;
    };

    virtual ~AudioStretchBase();

    virtual void SetSampleRate(int rate) = 0;
    virtual int GetSampleRate() const = 0;
    // channels > 0: the output FIFO takes that many channels; size < 0: emptied and sized to the
    // core's block length, else sized to `size`.
    virtual void ConfigureBuffer(int channels, int size);
    virtual bool ClearSyncPoints();
    virtual void SetInputProvider(IInputProvider* provider) = 0;
    // Renders `frames` interleaved stretched frames.
    virtual void Generate(float* out, int64_t frames);
    virtual bool SetRange(int64_t start, int64_t end);
    // False (and nothing moves) for a negative position, no sync points, or a position past the last one.
    virtual bool SetPosition(int64_t position);
    virtual void SetSyncPoints(const std::vector<SyncPoint>& points);
    virtual bool AddSyncPoints(const std::vector<SyncPoint>& points);
    virtual void ResetState();
    virtual bool SetPitch(float semitones);

    bool HasCore() const;
    std::vector<SyncPoint> GetSyncPoints() const;
    int64_t GetPosition() const;
    float GetPitchRatio() const;
    int64_t GetRangeStart() const;
    int64_t GetRangeEnd() const;

protected:
    AudioStretchBase() = default;
    AudioStretchBase(const AudioStretchBase&) = delete;
    AudioStretchBase& operator=(const AudioStretchBase&) = delete;

    struct ReadState
    {
        int64_t a = 0, b = 0, c = 1, d = 0;
        bool e = false;
        int64_t f = 0;
    };

    mutable std::recursive_mutex stateLock;
    AudioStretchSyncCore* core = nullptr;
    IInputProvider* inputProvider = nullptr;
    int64_t rangeStart = 0;
    int64_t rangeEnd = 0;
    int64_t position = 0;
    std::vector<SyncPoint> syncPoints;
    ReadState readState;
    float pitchRatio = 1.0f;
    pryx::SampleFifo outputFifo;
    mutable std::recursive_mutex secondLock;
    int64_t reserved1 = 0;
    int64_t reserved2 = 0;
};

class CAudioStretch : public AudioStretchBase
{
public:
    CAudioStretch(int sampleRate, int channels);
    ~CAudioStretch() override;

    void SetSampleRate(int rate) override;
    int GetSampleRate() const override;
    void SetInputProvider(IInputProvider* provider) override;
    bool SetPosition(int64_t position) override;
    void SetSyncPoints(const std::vector<SyncPoint>& points) override;
    bool SetPitch(float semitones) override;

    int GetNumChannels() const noexcept { return channelCount; }
    // Output frames per step of the core.
    int GetBlockLength() const;

private:
    void GiveCorePoints(const std::vector<SyncPoint>& points);

    int sampleRate = 0;
    int channelCount = 0;
    int windowLength = -1;
};
