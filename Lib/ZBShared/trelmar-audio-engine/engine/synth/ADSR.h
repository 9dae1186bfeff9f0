#pragma once

#include <cstdint>

// Attack-decay-sustain-release envelope. Each segment is the one-pole step level = level * coef + base,
// which gives straight, slowing (ratio > 0) or accelerating (ratio < 0) segments that always cover their
// full span in their length in samples.
class ADSR
{
public:
    enum State : int32_t
    {
        Idle = 0,
        Attack = 1,
        Decay = 2,
        Sustain = 3,
        Release = 4,
        FastRelease = 5,
    };

    void setAttackTimeSec(float time);
    void setDecayTimeSec(float time);
    void setReleaseTimeSec(float time);
    void setSustainLevel(float level);
    // Curve amounts: 0 straight, towards 1 strongly slowing, towards -1 strongly accelerating.
    void setAttackCurve(float curve);
    void setDecayCurve(float curve);
    void setReleaseCurve(float curve);
    void setSampleRate(float rate);

    // On: starts the attack from the current level when idle. Off: enters the release.
    void gate(bool on);
    // Release that lasts at most the given time; 0 or less silences at once.
    void fastRelease(float seconds);
    void process(float* out, int32_t numSamples);
    float advanceSample();

    bool isActive() const { return state_ != Idle; }
    bool isReleasing() const { return state_ == Release || state_ == FastRelease; }
    State getState() const { return static_cast<State>(state_); }
    double getLevel() const { return level_; }
    float getSampleRate() const { return sampleRate_; }
    double getReleaseSamples() const { return releaseSamples_; }
    float getAttackTimeSec() const { return attackTimeSec_; }
    float getDecayTimeSec() const { return decayTimeSec_; }
    float getReleaseTimeSec() const { return releaseTimeSec_; }
    double getSustainLevel() const { return sustainLevel_; }

    static double calcCoef(double numSamples, double ratio);
    static double curveToRatio(float curve);

private:
    void updateAttack();
    void updateDecay();
    void updateRelease();
    void enterRelease();
    void stepSustain();

    float sampleRate_ = 0.0f;
    int32_t state_ = Idle;
    double level_ = 0.0;
    float attackTimeSec_ = 0.0f;
    double attackSamples_ = 0.0;
    double attackCoef_ = 0.0;
    double attackRatio_ = 0.0;
    double attackBase_ = 1.0;
    float decayTimeSec_ = 0.0f;
    double decaySamples_ = 0.0;
    double decayCoef_ = 0.0;
    double decayRatio_ = 0.0;
    double decayBase_ = 1.0;
    float releaseTimeSec_ = 0.0f;
    double releaseSamples_ = 0.0;
    double releaseCoef_ = 0.0;
    double releaseRatio_ = 0.0;
    double releaseBase_ = 0.0;
    double sustainLevel_ = 1.0;
    double fastReleaseStep_ = 1.0;
};
