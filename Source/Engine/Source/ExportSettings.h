#pragma once

// The user's export and bounce settings, and the bounce request built from them. The settings
// persist as the XML element "AUDIOEXPORTPROPERTIES" (settings value "AudioExportProperties");
// controllers copy them into each bounce request through the same XML.
#include "PryxShared/Utils/Result.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace pryx
{
struct BounceProperties
{
    bool exportToMp3 = false;
    bool bypassEffectsAndMixer = false;
    bool mono = false;
    bool includeFxTails = false;
    bool trimSilence = false; // not persisted
    double silenceThreshold = -48.0; // dBFS
    double customSilenceThreshold = -48.0;
    int32_t normalizeMode = 0; // 0 none, 1 peak, 2 RMS
    double normalizeDBFS = -1.0;
    double normalizeDBFSCustom = -1.0;
    bool reverse = false; // not persisted
    bool deleteSourceFile = false;

    bool operator==(const BounceProperties&) const = default;
};

// One file of a bounce.
struct BounceItem
{
    BounceProperties properties;
    // Kept for the requesting controller; the engine neither reads nor changes them.
    bool callerFlag = false;
    int64_t callerValue = 0;
    double start = 0.0; // seconds
    double end = 0.0;
    double tail = 0.0; // added after the end when effect tails are on
    juce::File file;
    int64_t processorId = 0;
    bool writeEnabled = false;
    int64_t leadingSilence = 0; // samples, set by the render
    int64_t trailingSilence = 0;
};

class AudioExportProperties
{
public:
    static constexpr const char* SettingsKey = "AudioExportProperties";
    static constexpr const char* ElementName = "AUDIOEXPORTPROPERTIES";

    juce::AudioFormat* format = nullptr; // not owned
    int32_t sampleRate = 44100;
    int32_t bitDepth = 16;
    int32_t dithering = 2; // 0 none, 1 rectangular, 2 triangular
    BounceProperties bounceProperties;
    // Not persisted: request-only parts.
    bool holdModelFlag = false;
    std::vector<BounceItem> items;

    std::unique_ptr<juce::XmlElement> CreateXml() const;
    // False, leaving this record unchanged, when the element is not "AUDIOEXPORTPROPERTIES"
    // (any case). A stored format name is looked up among `formats`; an unknown one leaves
    // the format as it was.
    bool ReadXml(const juce::XmlElement& element, const std::vector<juce::AudioFormat*>& formats);
    bool ReadXml(const juce::XmlElement& element, juce::AudioFormatManager& formats);
    // Parses XML text. Text that does not parse, or another root element, answers 20
    // (Result_BadRead) with the reason in `error` and leaves this record unchanged.
    pz::Result ReadXmlText(const juce::String& text, const std::vector<juce::AudioFormat*>& formats,
                           juce::String* error = nullptr);

private:
    void ReadFormat(const juce::XmlElement& element, const std::vector<juce::AudioFormat*>& formats);
    void ReadBounceProperties(const juce::XmlElement& element);
};
} // namespace pryx
