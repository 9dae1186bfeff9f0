// The JUCE build uses the system's codec libraries; a round trip through each proves they are wired in.
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
juce::AudioBuffer<float> makeSine(int channels, int frames, double rate)
{
    juce::AudioBuffer<float> buffer(channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            buffer.setSample(ch, i, 0.5f * (float) std::sin(2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate));
    return buffer;
}
} // namespace

TEST(AudioCodecs, LosslessAndLossyFilesRoundTrip)
{
    struct Case { const char* ext; float tolerance; };
    const Case cases[] = { { ".wav", 1.0e-4f }, { ".flac", 1.0e-4f }, { ".ogg", 0.05f } };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto source = makeSine(2, 44100, 44100.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ext);
        juce::TemporaryFile temp(c.ext);
        auto* format = formats.findFormatForFileExtension(c.ext);
        ASSERT_NE(format, nullptr);
        {
            std::unique_ptr<juce::OutputStream> out(temp.getFile().createOutputStream().release());
            ASSERT_NE(out, nullptr);
            const int quality = juce::String(c.ext) == ".ogg" ? 8 : 0;
            std::unique_ptr<juce::AudioFormatWriter> writer(format->createWriterFor(out.get(), 44100.0, 2, 16, {}, quality));
            ASSERT_NE(writer, nullptr);
            out.release();
            ASSERT_TRUE(writer->writeFromAudioSampleBuffer(source, 0, source.getNumSamples()));
        }
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(temp.getFile()));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->numChannels, 2u);
        EXPECT_NEAR((double) reader->lengthInSamples, 44100.0, 2048.0);
        juce::AudioBuffer<float> back(2, 44100);
        back.clear();
        ASSERT_TRUE(reader->read(&back, 0, 44100, 0, true, true));
        // Compare away from the edges, where lossy codecs pad.
        float worst = 0.0f;
        for (int i = 4096; i < 40000; ++i)
            worst = std::max(worst, std::abs(back.getSample(0, i) - source.getSample(0, i)));
        EXPECT_LT(worst, c.tolerance);
    }
}
