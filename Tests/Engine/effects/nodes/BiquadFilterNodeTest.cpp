#include "../common/BuiltInEffectsTestSupport.h"

#include "effects/nodes/BiquadFilterNode.h"

#include <complex>

using namespace builtin_fx_test;

namespace
{
// |H(e^jw)| straight from the Audio EQ Cookbook in its Web Audio form, independent of the node.
double cookbookMagnitude (const std::string& type, double hz, double q, double gainDb, double rate, double atHz)
{
    const double w0 = 2.0 * M_PI * hz / rate;
    const double A = std::pow (10.0, gainDb / 40.0);
    const double cw = std::cos (w0), sw = std::sin (w0);
    double b0, b1, b2, a0, a1, a2;
    if (type == "lowpass" || type == "highpass")
    {
        const double alpha = sw / (2.0 * std::pow (10.0, q / 20.0));
        const double k = type == "lowpass" ? (1 - cw) / 2 : (1 + cw) / 2;
        b0 = k, b1 = type == "lowpass" ? 2 * k : -2 * k, b2 = k;
        a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
    }
    else if (type == "bandpass" || type == "notch" || type == "allpass" || type == "peaking")
    {
        const double alpha = sw / (2.0 * q);
        a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        if (type == "bandpass")
            b0 = alpha, b1 = 0, b2 = -alpha;
        else if (type == "notch")
            b0 = 1, b1 = -2 * cw, b2 = 1;
        else if (type == "allpass")
            b0 = 1 - alpha, b1 = -2 * cw, b2 = 1 + alpha;
        else
        {
            b0 = 1 + alpha * A, b1 = -2 * cw, b2 = 1 - alpha * A;
            a0 = 1 + alpha / A, a2 = 1 - alpha / A;
        }
    }
    else
    {
        const double s = 2 * std::sqrt (A) * sw / 2 * std::sqrt (2.0); // 2 sqrt(A) alpha, shelf slope 1
        if (type == "lowshelf")
        {
            b0 = A * ((A + 1) - (A - 1) * cw + s), b1 = 2 * A * ((A - 1) - (A + 1) * cw), b2 = A * ((A + 1) - (A - 1) * cw - s);
            a0 = (A + 1) + (A - 1) * cw + s, a1 = -2 * ((A - 1) + (A + 1) * cw), a2 = (A + 1) + (A - 1) * cw - s;
        }
        else
        {
            b0 = A * ((A + 1) + (A - 1) * cw + s), b1 = -2 * A * ((A - 1) + (A + 1) * cw), b2 = A * ((A + 1) + (A - 1) * cw - s);
            a0 = (A + 1) - (A - 1) * cw + s, a1 = 2 * ((A - 1) - (A + 1) * cw), a2 = (A + 1) - (A - 1) * cw - s;
        }
    }
    const std::complex<double> z1 = std::polar (1.0, -2.0 * M_PI * atHz / rate);
    const auto h = (b0 + b1 * z1 + b2 * z1 * z1) / (a0 + a1 * z1 + a2 * z1 * z1);
    return std::abs (h);
}

// Runs a steady sine through the node and returns output RMS / input RMS once the filter has settled.
double measuredGain (BiquadFilterNode& node, double hz, double rate, int channels)
{
    const int frames = 32 * (int) std::ceil (rate / 32.0 * 0.5); // half a second
    auto x = sine (hz, rate, frames, channels, 0.25f);
    auto y = x;
    for (int i = 0; i < frames; i += 32)
        node.process (y.data() + (size_t) i * (size_t) channels, y.data() + (size_t) i * (size_t) channels, 32);
    const int from = frames / 2;
    return rmsOf (y, channels, channels - 1, from, frames) / rmsOf (x, channels, channels - 1, from, frames);
}

TEST (BiquadFilterNode, SteadySineFollowsTheCookbookResponseForEveryType)
{
    struct Setting
    {
        const char* type;
        float hz;
        float q;
        float gain;
    };
    const Setting settings[] = {
        { "lowpass", 1000, 3, 0 },   { "highpass", 1000, 0, 0 },  { "bandpass", 1000, 2, 0 },
        { "lowshelf", 800, 1, 9 },   { "highshelf", 3000, 1, -6 }, { "peaking", 1000, 1.5, 8 },
        { "notch", 1000, 4, 0 },     { "allpass", 1000, 0.7f, 0 },
    };
    const double rate = 48000;
    for (const auto& s : settings)
    {
        for (double at : { 50.0, 1000.0, 10000.0 })
        {
            for (int channels : { 1, 2 })
            {
                SCOPED_TRACE (std::string (s.type) + " at " + std::to_string (at) + " Hz, " + std::to_string (channels) + " ch");
                BiquadFilterNode node;
                node.init ((uint32_t) rate, channels, 0);
                node.setType (s.type);
                node.setFrequency (s.hz);
                node.setQ (s.q);
                node.setGain (s.gain);
                const double expected = cookbookMagnitude (s.type, s.hz, s.q, s.gain, rate, at);
                const double measured = measuredGain (node, at, rate, channels);
                const double normalised = at / (rate / 2);
                double reported = 0;
                node.getFrequencyResponse (1, &normalised, &reported);
                EXPECT_NEAR (reported, expected, 1e-6 * std::max (1.0, expected));
                // Steady-state RMS of a sampled sine is within a small fraction of |H|.
                EXPECT_NEAR (measured, expected, 0.01 * std::max (expected, 0.05));
            }
        }
    }
}

TEST (BiquadFilterNode, DegenerateSettingsGiveFixedResponses)
{
    struct Case
    {
        const char* type;
        float hz;
        float q;
        float gain;
        float factor; // output = input x factor
    };
    const double rate = 44100;
    const Case cases[] = {
        { "bandpass", 22050, 1, 0, 0.0f },                            // at Nyquist: silent
        { "notch", 1000, 0, 0, 0.0f },                                // Q 0: silent
        { "allpass", 1000, 0, 0, -1.0f },                             // Q 0: inverts
        { "bandpass", 1000, 0, 0, 1.0f },                             // Q 0: passes
        { "lowshelf", 22045, 1, 6, (float) std::pow (10.0, 6.0 / 20.0) }, // near Nyquist: A^2
        { "highshelf", 22045, 1, 6, 1.0f },                           // near Nyquist: passes
        { "peaking", 1000, 3, 0, 1.0f },                              // 0 dB: passes
        { "peaking", 1000, 0, -12, (float) std::pow (10.0, -12.0 / 20.0) }, // Q 0: A^2
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.type) + " " + std::to_string (c.hz) + " Q " + std::to_string (c.q));
        BiquadFilterNode node;
        node.init ((uint32_t) rate, 2, 0);
        node.setType (c.type);
        node.setFrequency (c.hz);
        node.setQ (c.q);
        node.setGain (c.gain);
        auto x = sine (440, rate, 256, 2);
        auto y = x;
        for (int i = 0; i < 256; i += 32)
            node.process (y.data() + i * 2, y.data() + i * 2, 32);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR (y[i], x[i] * c.factor, 2e-6f) << i;
    }
}

TEST (BiquadFilterNode, CoefficientsFollowChangesLazilyAndUnknownTypesOnce)
{
    BiquadFilterNode node;
    EXPECT_TRUE (node.isDirty()); // a new node (350 Hz lowpass) computes on its first block
    node.init (48000, 1, 0);
    std::vector<float> block (32, 0.5f);
    node.process (block.data(), block.data(), 32);
    EXPECT_FALSE (node.isDirty());
    node.setFrequency (350.0f);
    node.setQ (1.0f);
    node.setType ("lowpass");
    EXPECT_FALSE (node.isDirty());
    node.setFrequency (std::nanf (""));
    EXPECT_TRUE (node.isDirty());
    node.setFrequency (1000.0f);

    node.setType ("highpass");
    node.process (block.data(), block.data(), 32);
    const double dc = 0.0;
    double before = -1;
    node.getFrequencyResponse (1, &dc, &before);
    EXPECT_NEAR (before, 0.0, 1e-9);

    node.setType ("bogus");
    EXPECT_EQ (node.getType(), "bogus");
    ErrorCount reports;
    node.process (block.data(), block.data(), 32);
    node.process (block.data(), block.data(), 32);
    EXPECT_EQ (reports.finish(), 1u);
    EXPECT_NE (reports.reportText().find ("Unknown or unimplemented filter type: bogus"), std::string::npos);
    double after = -1;
    node.getFrequencyResponse (1, &dc, &after);
    EXPECT_EQ (after, before); // the previous coefficients stay
    node.getFrequencyResponse (1, &dc, nullptr); // no output: nothing written, no crash
}

TEST (BiquadFilterNode, RampReachesNewCoefficientsAfterItsSteps)
{
    BiquadFilterNode node;
    node.init (48000, 2, 4);
    node.setFrequency (500.0f);
    std::vector<float> block (64, 0.1f);
    node.process (block.data(), block.data(), 32);
    node.setFrequency (5000.0f);
    const double at = 4000.0 / 24000.0;
    BiquadFilterNode target;
    target.init (48000, 2, 0);
    target.setFrequency (5000.0f);
    target.process (block.data(), block.data(), 32);
    double want = 0;
    target.getFrequencyResponse (1, &at, &want);
    for (int step = 1; step <= 4; ++step)
    {
        node.process (block.data(), block.data(), 32);
        double now = 0;
        node.getFrequencyResponse (1, &at, &now);
        if (step < 4)
            EXPECT_GT (std::fabs (now - want), 1e-6) << step;
        else
            EXPECT_NEAR (now, want, 1e-9);
    }
}
} // namespace
