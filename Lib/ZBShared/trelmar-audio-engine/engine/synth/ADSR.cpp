#include "synth/ADSR.h"

#include "core/ErrorReport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double kSustainRampStep = 0.0002;

// A reported negative (or not-a-number) time counts as 0, so the envelope can never rise without end.
float checkedTime(float time, bool valid) { return valid ? time : 0.0f; }
} // namespace

double ADSR::calcCoef(double numSamples, double ratio)
{
    if (ratio < 0.0)
        return std::exp(std::log1p(-1.0 / ratio) / numSamples);
    return std::exp(-std::log1p(1.0 / ratio) / numSamples);
}

double ADSR::curveToRatio(float curve)
{
    const float s = curve < 0.0f ? -1.0f : 1.0f;
    const float y = 8.0f * s * curve;
    if (!(y >= 0.000001f))
        return 0.0;
    // (1 + y/16)^16, close to e^y.
    float p = 1.0f + y * 0.0625f;
    p *= p;
    p *= p;
    p *= p;
    p *= p;
    return static_cast<double>(s) / (static_cast<double>(p) - 1.0);
}

void ADSR::setAttackTimeSec(float time)
{
    const bool valid = ZB_ASSERT_AS(time >= 0, "time >= 0", "ADSR::setAttackTimeSec",
                                    "Attack time must be a positive number or 0 ");
    attackTimeSec_ = checkedTime(time, valid);
    attackSamples_ = static_cast<double>(attackTimeSec_ * sampleRate_);
    updateAttack();
}

void ADSR::setDecayTimeSec(float time)
{
    const bool valid = ZB_ASSERT_AS(time >= 0, "time >= 0", "ADSR::setDecayTimeSec",
                                    "Decay time must be a positive number or 0 ");
    decayTimeSec_ = checkedTime(time, valid);
    decaySamples_ = static_cast<double>(decayTimeSec_ * sampleRate_);
    updateDecay();
}

void ADSR::setReleaseTimeSec(float time)
{
    const bool valid = ZB_ASSERT_AS(time >= 0, "time >= 0", "ADSR::setReleaseTimeSec",
                                    "Release time must be a positive number or 0 ");
    releaseTimeSec_ = checkedTime(time, valid);
    releaseSamples_ = static_cast<double>(releaseTimeSec_ * sampleRate_);
    updateRelease();
}

void ADSR::setSustainLevel(float level)
{
    sustainLevel_ = level;
    updateDecay();
}

void ADSR::setAttackCurve(float curve)
{
    attackRatio_ = curveToRatio(curve);
    updateAttack();
}

void ADSR::setDecayCurve(float curve)
{
    decayRatio_ = curveToRatio(curve);
    updateDecay();
}

void ADSR::setReleaseCurve(float curve)
{
    releaseRatio_ = curveToRatio(curve);
    updateRelease();
}

void ADSR::setSampleRate(float rate)
{
    if (rate == sampleRate_)
        return;
    sampleRate_ = rate;
    setAttackTimeSec(attackTimeSec_);
    setDecayTimeSec(decayTimeSec_);
    setReleaseTimeSec(releaseTimeSec_);
}

void ADSR::updateAttack()
{
    const double n = attackSamples_;
    const double r = attackRatio_;
    if (n == 0.0)
    {
        attackCoef_ = 0.0;
        attackBase_ = 1.0;
    }
    else if (r == 0.0)
    {
        attackCoef_ = 1.0;
        attackBase_ = 1.0 / n;
    }
    else
    {
        attackCoef_ = calcCoef(n, r);
        attackBase_ = (1.0 - attackCoef_) * (r > 0.0 ? r + 1.0 : r);
    }
}

void ADSR::updateDecay()
{
    const double s = sustainLevel_;
    const double n = (1.0 - s) * decaySamples_;
    const double r = decayRatio_;
    if (n == 0.0)
    {
        decayCoef_ = 0.0;
        decayBase_ = s;
    }
    else if (r == 0.0)
    {
        decayCoef_ = 1.0;
        decayBase_ = (s - 1.0) / n;
    }
    else
    {
        decayCoef_ = calcCoef(n, r);
        decayBase_ = (1.0 - decayCoef_) * ((r > 0.0 ? s : 1.0) - (1.0 - s) * r);
    }
}

void ADSR::updateRelease()
{
    const double n = releaseSamples_;
    const double r = releaseRatio_;
    if (std::isinf(n))
    {
        releaseCoef_ = 1.0;
        releaseBase_ = 0.0;
    }
    else if (n == 0.0)
    {
        releaseCoef_ = 0.0;
        releaseBase_ = 0.0;
    }
    else if (r == 0.0)
    {
        releaseCoef_ = 1.0;
        releaseBase_ = -1.0 / n;
    }
    else
    {
        releaseCoef_ = calcCoef(n, r);
        releaseBase_ = (1.0 - releaseCoef_) * (r > 0.0 ? -r : 1.0 - r);
    }
}

void ADSR::gate(bool on)
{
    if (on)
    {
        if (state_ == Idle)
            state_ = Attack;
        return;
    }
    if (state_ == Idle || state_ == FastRelease)
        return;
    if (releaseSamples_ != 0.0)
        state_ = Release;
    else
    {
        level_ = 0.0;
        state_ = Idle;
    }
}

void ADSR::enterRelease() { state_ = Release; }

void ADSR::fastRelease(float seconds)
{
    if (!(seconds > 0.0f))
    {
        level_ = 0.0;
        state_ = Idle;
        return;
    }
    const double m = static_cast<double>(seconds * sampleRate_);
    if (state_ == FastRelease)
    {
        fastReleaseStep_ = std::max(fastReleaseStep_, level_ / m);
        return;
    }
    if (releaseSamples_ < m)
    {
        enterRelease();
        return;
    }
    const double needed = releaseCoef_ == 1.0
                              ? level_ / std::fabs(releaseBase_)
                              : std::log(releaseBase_ / (releaseBase_ - (1.0 - releaseCoef_) * level_)) / std::log(releaseCoef_);
    if (needed > m)
    {
        state_ = FastRelease;
        fastReleaseStep_ = level_ / m;
    }
    else
        enterRelease();
}

void ADSR::stepSustain()
{
    if (level_ < sustainLevel_)
        level_ = std::min(level_ + kSustainRampStep, sustainLevel_);
    else if (level_ > sustainLevel_)
        level_ = std::max(level_ - kSustainRampStep, sustainLevel_);
}

void ADSR::process(float* out, int32_t numSamples)
{
    int32_t i = 0;
    while (i < numSamples)
    {
        switch (state_)
        {
            case Attack:
                while (level_ < 1.0 && i < numSamples)
                {
                    level_ = level_ * attackCoef_ + attackBase_;
                    out[i++] = static_cast<float>(level_);
                }
                if (!(level_ < 1.0))
                {
                    level_ = 1.0;
                    state_ = Decay;
                }
                break;
            case Decay:
                while (level_ > sustainLevel_ && i < numSamples)
                {
                    level_ = level_ * decayCoef_ + decayBase_;
                    out[i++] = static_cast<float>(level_);
                }
                if (!(level_ > sustainLevel_))
                {
                    level_ = sustainLevel_;
                    state_ = Sustain;
                }
                break;
            case Sustain:
                for (; i < numSamples; ++i)
                {
                    stepSustain();
                    out[i] = static_cast<float>(level_);
                }
                return;
            case Release:
                while (level_ > 0.0 && i < numSamples)
                {
                    level_ = level_ * releaseCoef_ + releaseBase_;
                    out[i++] = static_cast<float>(level_);
                }
                if (!(level_ > 0.0))
                {
                    level_ = 0.0;
                    state_ = Idle;
                }
                break;
            case FastRelease:
                while (level_ > 0.0 && i < numSamples)
                {
                    level_ -= fastReleaseStep_;
                    out[i++] = static_cast<float>(level_);
                }
                if (!(level_ > 0.0))
                {
                    level_ = 0.0;
                    state_ = Idle;
                }
                break;
            default:
                std::fill(out + i, out + numSamples, static_cast<float>(level_));
                return;
        }
    }
}

float ADSR::advanceSample()
{
    switch (state_)
    {
        case Attack:
            level_ = level_ * attackCoef_ + attackBase_;
            if (!(level_ < 1.0))
            {
                level_ = 1.0;
                state_ = Decay;
            }
            break;
        case Decay:
        {
            const double next = level_ * decayCoef_ + decayBase_;
            if (sustainLevel_ >= next)
            {
                level_ = sustainLevel_;
                state_ = Sustain;
            }
            else
                level_ = next;
            break;
        }
        case Sustain:
            stepSustain();
            break;
        case Release:
        case FastRelease:
        {
            const double next = state_ == Release ? level_ * releaseCoef_ + releaseBase_ : level_ - fastReleaseStep_;
            if (!(next > 0.0))
            {
                level_ = 0.0;
                state_ = Idle;
            }
            else
                level_ = next;
            break;
        }
        default:
            break;
    }
    return static_cast<float>(level_);
}
