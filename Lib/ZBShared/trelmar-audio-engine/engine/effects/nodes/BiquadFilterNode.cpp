#include "effects/nodes/BiquadFilterNode.h"

#include "core/ErrorReport.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr const char* kTypeNames[] = { "lowpass", "highpass", "bandpass", "lowshelf",
                                       "highshelf", "peaking", "notch", "allpass" };
}

BiquadFilterNode::BiquadFilterNode() = default;

BiquadFilterNode::Type BiquadFilterNode::typeFromText (std::string_view text) noexcept
{
    for (size_t i = 0; i < std::size (kTypeNames); ++i)
        if (text == kTypeNames[i])
            return static_cast<Type> (i);
    return Type::unknown;
}

const char* BiquadFilterNode::typeName (Type t) noexcept
{
    const auto index = static_cast<size_t> (t);
    return index < std::size (kTypeNames) ? kTypeNames[index] : "";
}

void BiquadFilterNode::init (uint32_t sr, int32_t numCh, int32_t rampSteps)
{
    sampleRate = sr;
    numChannels = numCh;
    filter.init (numCh, rampSteps);
}

void BiquadFilterNode::setType (std::string_view text)
{
    const Type newType = typeFromText (text);
    if (newType == Type::unknown)
    {
        const size_t n = std::min (text.size(), unknownType.size() - 1);
        const bool same = type == Type::unknown && std::strlen (unknownType.data()) == n
                          && std::memcmp (unknownType.data(), text.data(), n) == 0;
        std::memcpy (unknownType.data(), text.data(), n);
        unknownType[n] = '\0';
        if (! same)
        {
            type = newType;
            dirty = true;
        }
        return;
    }
    if (newType != type)
    {
        type = newType;
        dirty = true;
    }
}

std::string BiquadFilterNode::getType() const
{
    return type == Type::unknown ? std::string (unknownType.data()) : std::string (typeName (type));
}

void BiquadFilterNode::setFrequency (float hz)
{
    if (hz != frequency) // a NaN always differs
    {
        frequency = hz;
        dirty = true;
    }
}

void BiquadFilterNode::setQ (float value)
{
    if (value != q)
    {
        q = value;
        dirty = true;
    }
}

void BiquadFilterNode::setGain (float db)
{
    if (db != gain)
    {
        gain = db;
        dirty = true;
    }
}

void BiquadFilterNode::process (const float* input, float* output, uint32_t numFrames)
{
    if (dirty)
        updateFilter();
    filter.process (input, output, numFrames);
}

void BiquadFilterNode::reset()
{
    filter.reset();
}

void BiquadFilterNode::updateFilter()
{
    dirty = false;
    // The frequency as a fraction of the Nyquist frequency; the Biquad applies the limits of each type.
    const double f = static_cast<double> (frequency) * 2.0 / static_cast<double> (sampleRate);
    const double qd = q;
    const double g = gain;
    switch (type)
    {
        case Type::lowpass: filter.setLowpass (f, qd); break;
        case Type::highpass: filter.setHighpass (f, qd); break;
        case Type::bandpass: filter.setBandpass (f, qd); break;
        case Type::lowshelf: filter.setLowShelf (f, g); break;
        case Type::highshelf: filter.setHighShelf (f, g); break;
        case Type::peaking: filter.setPeaking (f, qd, g); break;
        case Type::notch: filter.setNotch (f, qd); break;
        case Type::allpass: filter.setAllpass (f, qd); break;
        case Type::unknown:
            ZB_ASSERT (false, "BiquadFilterNode::updateFilter", "Unknown or unimplemented filter type: %s ",
                       unknownType.data());
            break;
    }
}

void BiquadFilterNode::getFrequencyResponse (int32_t count, const double* normalisedFrequencies, double* magnitudes)
{
    filter.magnitudeResponse (count, normalisedFrequencies, magnitudes);
}
