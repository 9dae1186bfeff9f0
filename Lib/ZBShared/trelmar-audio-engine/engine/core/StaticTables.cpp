#include "core/StaticTables.h"

#include <cfloat>
#include <cmath>

const std::map<int32_t, std::string> midiStatusNames = {
    { 0x80, "NOTE_OFF" },          { 0x90, "NOTE_ON" },          { 0xA0, "POLY_AFTER_TOUCH" },
    { 0xB0, "CONTROL_CHANGE" },    { 0xC0, "PROGRAM" },          { 0xD0, "CHANNEL_AFTER_TOUCH" },
    { 0xE0, "PITCH_WHEEL" },       { 0xF0, "SYS_EX" },           { 0xF1, "SYS_COM_UNDEF_F1" },
    { 0xF2, "SONG_POSITION" },     { 0xF3, "SONG_NUMBER" },      { 0xF4, "SYS_COM_UNDEF_F4" },
    { 0xF5, "SYS_COM_UNDEF_F5" },  { 0xF6, "TUNE_REQUEST" },     { 0xF7, "SYS_EX_END" },
    { 0xF8, "TIMING_CLOCK" },      { 0xFA, "START_SEQUENCE" },   { 0xFB, "CONTINUE_SEQUENCE" },
    { 0xFC, "STOP_SEQUENCE" },     { 0xFD, "SYS_COM_UNDEF_FD" }, { 0xFE, "ACTIVE_SENSING" },
    { 0xFF, "META_EVENT" },
};

const std::map<int32_t, std::string> midiMetaEventNames = {
    { 0x00, "META_SEQUENCE_NUMBER" }, { 0x01, "META_TEXT" },
    { 0x02, "META_COPYRIGHT" },       { 0x03, "META_SEQTRACK_NAME" },
    { 0x04, "META_INSTRUMENT_NAME" }, { 0x05, "META_LYRIC" },
    { 0x06, "META_MARKER" },          { 0x07, "META_CUE" },
    { 0x08, "META_UNKNOWN_0x08" },    { 0x09, "META_DEVICE_NAME" },
    { 0x0A, "META_UNKNOWN_0x0A" },    { 0x0B, "META_UNKNOWN_0x0B" },
    { 0x0C, "META_UNKNOWN_0x0C" },    { 0x0D, "META_UNKNOWN_0x0D" },
    { 0x0E, "META_UNKNOWN_0x0E" },    { 0x0F, "META_UNKNOWN_0x0F" },
    { 0x20, "META_CHANNEL_PREFIX" },  { 0x21, "META_PORT_PREFIX" },
    { 0x2F, "META_END_OF_TRACK" },    { 0x51, "META_SET_TEMPO" },
    { 0x54, "META_SMPTE_OFFSET" },    { 0x58, "META_TIME_SIGNATURE" },
    { 0x59, "META_KEY_SIGNATURE" },   { 0x7F, "META_SEQUENCER_SPECIFIC" },
};

namespace
{
const std::string& lookupName(const std::map<int32_t, std::string>& table, int32_t key)
{
    static const std::string empty;
    const auto it = table.find(key);
    return it == table.end() ? empty : it->second;
}
} // namespace

const std::string& midiStatusName(int32_t status)
{
    return lookupName(midiStatusNames, status);
}

const std::string& midiMetaEventName(int32_t metaType)
{
    return lookupName(midiMetaEventNames, metaType);
}

const std::array<const char*, 18> soundBankInstrumentSlugs = {
    "bass",   "brass",           "creators-kit", "drum-pads",   "drum-kit",    "guitars",
    "mallets", "percussion",     "piano",        "strings",     "special-effects", "synth-piano",
    "synth-bass", "synth-leads", "synth-keys",   "synth-pads",  "voices",      "wind",
};

const std::array<const char*, 6> soundBankInterfaceSlugs = {
    "creators-kit", "drum-kit", "drum-kit-16", "drum-pads", "key-pads", "keyboard",
};

const std::array<std::pair<int32_t, const char*>, 4> fmFilterTypeOptions = { {
    { 0, "Lowpass" }, { 1, "Highpass" }, { 2, "Bandpass" }, { 7, "Bypass" },
} };

const std::array<std::pair<int32_t, const char*>, 2> fmFilterSlopeOptions = { {
    { 0, "12dB" }, { 1, "24dB" },
} };

// The emulations' own default maps are not built yet; the models are listed with no defaults.
const std::map<std::string, std::map<int32_t, float>> modPedalModelDefaults = {
    { "mxrPhase90", {} }, { "ehSmallStone", {} }, { "mxrUnivibe", {} }, { "bossVB2", {} }, { "dimensionD", {} },
};

const float truePeakFilterCoefficients[4][12] = {
    { -0.0083007812500f, 0.0148925781250f, -0.0266113281250f, 0.0476074218750f, -0.1022949218750f, 0.9721679687500f,
      0.1373291015625f, -0.0594482421875f, 0.0332031250000f, -0.0196533203125f, 0.0109863281250f, 0.0017089840f },
    { -0.0189208984375f, 0.0330810546875f, -0.0582275390625f, 0.1015625000000f, -0.2003173828125f, 0.7797851562500f,
      0.4650878906250f, -0.1665039062500f, 0.0891113281250f, -0.0517578125000f, 0.0292968750000f, -0.0291748046875f },
    { -0.0291748046875f, 0.0292968750000f, -0.0517578125000f, 0.0891113281250f, -0.1665039062500f, 0.4650878906250f,
      0.7797851562500f, -0.2003173828125f, 0.1015625000000f, -0.0582275390625f, 0.0330810546875f, -0.0189208984375f },
    { 0.0017089840f, 0.0109863281250f, -0.0196533203125f, 0.0332031250000f, -0.0594482421875f, 0.1373291015625f,
      0.9721679687500f, -0.1022949218750f, 0.0476074218750f, -0.0266113281250f, 0.0148925781250f, -0.0083007812500f },
};

const float looperLog10Of11951 = static_cast<float>(std::log10(11951.0));
const float looperMinus3dB = static_cast<float>(20.0 * std::log10(1.0 / std::sqrt(2.0) + DBL_MIN));
