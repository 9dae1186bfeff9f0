#pragma once

#include "dsp/ClickSmoother.h"
#include "dsp/StereoLockedVocoder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Plays a source against an output timeline through a list of sync points, stretching time and shifting pitch
// as the points say. Each step takes one window of source around the current source position, resamples it by
// the pitch factor and lets the phase vocoder overlap-add one hop of output.
// No locks; one thread per instance. The provider is called from generate(); steps allocate nothing.
class AudioStretchSyncCore
{
public:
    static constexpr double MAX_PITCH_SHIFT = 12.0;
    static constexpr int kGuardFrames = 6;

    struct SyncPoint
    {
        int64_t dstPos = 0;
        int64_t srcPos = 0;
        bool isBoundary = false; // a new passage starts here
        double pitch = 0.0; // semitones
        bool glidePitch = false; // pitch moves linearly to the following point's
    };

    // Delivers numFrames interleaved source frames from srcPos.
    using ProviderCallback = std::function<void(int64_t srcPos, int numFrames, float* dst)>;

    AudioStretchSyncCore(int sampleRate, int numChannels);

    void setAudioProviderCallback(ProviderCallback callback);
    void initialize(int sampleRate, int numChannels, int log2WindowLength);
    void setWindowLength(int log2WindowLength);
    void setSyncPoints(const std::vector<SyncPoint>& points);
    const std::vector<SyncPoint>& getSyncPoints() const noexcept { return syncPts; }
    // Seek: restarts the stream at dstPos unless the next frame out is already that one.
    void setPosition(int64_t dstPos);
    // Output position of the following step.
    int64_t getPosition() const noexcept { return currentDstPos; }
    // Output position of the next frame generate() delivers.
    int64_t getOutputPosition() const noexcept { return currentDstPos - numOutAvail; }
    void generate(float* dst, int numFrames);
    int getSrcPosSpeedAndPitchFactor(int64_t dstPos, double* srcPos, double* speed, double* pitchFactor);
    void getAudio(int64_t srcPos, int numFrames, float* dst);

    int getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    int getWindowLength() const noexcept { return windowLen; }
    // Output frames per step: the block length of the stream.
    int getStepLength() const noexcept { return stepLen; }

    // Semitones added to every point's pitch.
    double pitchShift = 0.0;

private:
    int renderStep();

    int sampleRate = 0;
    int numChannels = 0;
    ProviderCallback providerCallback;
    int64_t currentDstPos = 0;
    std::vector<SyncPoint> syncPts;
    std::shared_ptr<StereoLockedVocoder> vocoder;
    std::shared_ptr<Deglitcher> deglitcher;
    std::vector<float> sourceBuffer;
    std::vector<float> frameBuffer;
    std::vector<float> hopBuffer;
    int numOutAvail = 0;
    int unityHoldCount = 0;
    int log2WindowLen = 0;
    int windowLen = 0;
    int stepLen = 0;
};
