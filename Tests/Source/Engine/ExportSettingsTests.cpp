#include "Engine/Source/ExportSettings.h"

#include <gtest/gtest.h>

#include <functional>

namespace pryx::test
{
namespace
{
class ExportSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        formats.registerBasicFormats();
        for (int i = 0; i < formats.getNumKnownFormats(); ++i)
            list.push_back(formats.getKnownFormat(i));
        wav = formats.findFormatForFileExtension("wav");
        flac = formats.findFormatForFileExtension("flac");
        ASSERT_NE(wav, nullptr);
        ASSERT_NE(flac, nullptr);
    }

    static bool SameSettings(const AudioExportProperties& a, const AudioExportProperties& b)
    {
        return a.format == b.format && a.sampleRate == b.sampleRate && a.bitDepth == b.bitDepth
               && a.dithering == b.dithering && a.bounceProperties == b.bounceProperties;
    }

    juce::AudioFormatManager formats;
    std::vector<juce::AudioFormat*> list;
    juce::AudioFormat* wav = nullptr;
    juce::AudioFormat* flac = nullptr;
};
} // namespace

TEST_F(ExportSettingsTest, DefaultsWriteTheirTextsInOrder)
{
    AudioExportProperties defaults;
    defaults.format = wav;
    const auto xml = defaults.CreateXml();
    ASSERT_TRUE(xml->hasTagName("AUDIOEXPORTPROPERTIES"));
    ASSERT_EQ(xml->getNumChildElements(), 2);
    const auto* format = xml->getChildElement(0);
    const auto* properties = xml->getChildElement(1);
    ASSERT_TRUE(format->hasTagName("BOUNCEFORMAT"));
    ASSERT_TRUE(properties->hasTagName("BOUNCEPROPERTIES"));

    EXPECT_EQ(format->getAttributeName(0), "formatPCM");
    EXPECT_EQ(format->getStringAttribute("formatPCM"), wav->getFormatName());
    EXPECT_EQ(format->getStringAttribute("sampleRate"), "44100");
    EXPECT_EQ(format->getStringAttribute("bitDepth"), "16");
    EXPECT_EQ(format->getStringAttribute("dithering"), "2");
    EXPECT_EQ(format->getAttributeName(3), "dithering");

    const char* order[] = { "exportToMp3", "bypassEffectsAndMixer", "mono", "includeFxTails", "deleteSourceFile",
                            "normalizeMode", "normalizeDBFS", "normalizeDBFSCustom", "silenceThreshold",
                            "customSilenceThreshold" };
    ASSERT_EQ(properties->getNumAttributes(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(properties->getAttributeName(i), order[i]);
    EXPECT_EQ(properties->getStringAttribute("exportToMp3"), "0");
    EXPECT_EQ(properties->getStringAttribute("normalizeDBFS").getDoubleValue(), -1.0);
    EXPECT_EQ(properties->getStringAttribute("silenceThreshold").getDoubleValue(), -48.0);

    AudioExportProperties read;
    ASSERT_TRUE(read.ReadXml(*xml, list));
    EXPECT_TRUE(SameSettings(read, defaults));
}

TEST_F(ExportSettingsTest, EveryPersistedFieldRoundTripsThroughText)
{
    AudioExportProperties written;
    written.format = flac;
    written.sampleRate = 96000;
    written.bitDepth = 24;
    written.dithering = 1;
    auto& p = written.bounceProperties;
    p.exportToMp3 = true;
    p.bypassEffectsAndMixer = true;
    p.mono = true;
    p.includeFxTails = true;
    p.deleteSourceFile = false;
    p.normalizeMode = 2;
    p.normalizeDBFS = -0.3;
    p.normalizeDBFSCustom = -12.125;
    p.silenceThreshold = -60.5;
    p.customSilenceThreshold = -72.25;

    const juce::String text = written.CreateXml()->toString();
    AudioExportProperties read;
    read.format = wav;
    juce::String error;
    ASSERT_EQ(read.ReadXmlText(text, list, &error), pz::Result_Success) << error;
    EXPECT_TRUE(SameSettings(read, written));
    // Request-only fields are not part of the settings.
    EXPECT_FALSE(read.bounceProperties.trimSilence);
    EXPECT_FALSE(read.bounceProperties.reverse);
}

TEST_F(ExportSettingsTest, ReadingToleratesMissingPartsAndNamesInAnyCase)
{
    struct Case
    {
        const char* name;
        const char* xml;
        bool accepted;
        std::function<void(const AudioExportProperties&)> check;
    };
    const std::vector<Case> cases = {
        { "no children change nothing", "<AUDIOEXPORTPROPERTIES/>", true,
          [](const AudioExportProperties& r) { EXPECT_EQ(r.sampleRate, 22050); } },
        { "lower-case root", "<audioexportproperties><BOUNCEFORMAT sampleRate=\"48000\"/></audioexportproperties>", true,
          [](const AudioExportProperties& r) { EXPECT_EQ(r.sampleRate, 48000); } },
        { "missing attributes give the defaults", "<AUDIOEXPORTPROPERTIES><BOUNCEFORMAT/><BOUNCEPROPERTIES/></AUDIOEXPORTPROPERTIES>",
          true,
          [](const AudioExportProperties& r) {
              EXPECT_EQ(r.sampleRate, 44100);
              EXPECT_EQ(r.bitDepth, 16);
              EXPECT_EQ(r.dithering, 2);
              EXPECT_EQ(r.bounceProperties, BounceProperties {});
          } },
        { "mp3 copy without a delete flag deletes the source",
          "<AUDIOEXPORTPROPERTIES><BOUNCEPROPERTIES exportToMp3=\"1\"/></AUDIOEXPORTPROPERTIES>", true,
          [](const AudioExportProperties& r) {
              EXPECT_TRUE(r.bounceProperties.exportToMp3);
              EXPECT_TRUE(r.bounceProperties.deleteSourceFile);
          } },
        { "numbers read their leading digits", "<AUDIOEXPORTPROPERTIES><BOUNCEFORMAT sampleRate=\"48000Hz\" bitDepth=\"abc\"/></AUDIOEXPORTPROPERTIES>",
          true,
          [](const AudioExportProperties& r) {
              EXPECT_EQ(r.sampleRate, 48000);
              EXPECT_EQ(r.bitDepth, 0);
          } },
        { "repeated children are read in turn and others skipped",
          "<AUDIOEXPORTPROPERTIES><BOUNCEFORMAT bitDepth=\"24\"/><OTHER/><BOUNCEFORMAT bitDepth=\"32\"/></AUDIOEXPORTPROPERTIES>",
          true, [](const AudioExportProperties& r) { EXPECT_EQ(r.bitDepth, 32); } },
        { "unknown format keeps the format", "<AUDIOEXPORTPROPERTIES><BOUNCEFORMAT formatPCM=\"Nope\"/></AUDIOEXPORTPROPERTIES>",
          true, [this](const AudioExportProperties& r) { EXPECT_EQ(r.format, flac); } },
        { "another root is refused", "<EXPORT><BOUNCEFORMAT sampleRate=\"8000\"/></EXPORT>", false,
          [](const AudioExportProperties& r) { EXPECT_EQ(r.sampleRate, 22050); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioExportProperties record;
        record.format = flac;
        record.sampleRate = 22050;
        const auto element = juce::parseXML(c.xml);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(record.ReadXml(*element, list), c.accepted);
        c.check(record);
    }
}

TEST_F(ExportSettingsTest, BadTextIsReportedAndKeepsTheRecord)
{
    for (const char* text : { "", "<AUDIOEXPORTPROPERTIES><BOUNCEFORMAT sampleRate=\"8000\"", "not xml at all",
                              "<WRONG/>" })
    {
        SCOPED_TRACE(text);
        AudioExportProperties record;
        record.format = wav;
        juce::String error;
        EXPECT_EQ(record.ReadXmlText(text, list, &error), pz::Result_BadRead);
        EXPECT_TRUE(error.startsWith("The export settings could not be read")) << error;
        EXPECT_EQ(record.sampleRate, 44100);
        EXPECT_EQ(record.format, wav);
    }
}
} // namespace pryx::test
