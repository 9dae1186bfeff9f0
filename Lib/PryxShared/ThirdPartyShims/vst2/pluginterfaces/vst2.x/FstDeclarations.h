// The VST2 interface as Debian's fst declares it, with one layout change for JUCE 7's host.
//
// fst leaves VstSpeakerArrangement::speakers as a flexible array, but JUCE's host sizes every
// arrangement it allocates as "sizeof (VstSpeakerArrangement) + (channels - 8) speakers", as the
// original interface held 8 speakers inline. With the flexible array each arrangement is eight
// speakers short and preparing any VST2 plug-in writes past the end of the heap block. We keep
// fst's declarations and give the arrangement its 8 built-in speakers.
//
// JUCE includes these headers inside its own namespace, so this file must not include any
// other header that declares things outside fst.
#pragma once

// The original interface names (AEffect, ...) rather than fst's own.
#ifndef FST2VST
 #define FST2VST 1
#endif
#define VstSpeakerArrangement PryxFstFlexibleSpeakerArrangement
#include <pluginterfaces/fst/fst.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};

static_assert (sizeof (VstSpeakerProperties) == 112, "speaker layout must match the plug-in ABI");
static_assert (sizeof (VstSpeakerArrangement) == 8 + 8 * sizeof (VstSpeakerProperties),
               "arrangement must hold 8 speakers inline");
