// Forwards to fst's VST2 declarations with the speaker arrangement JUCE's host expects.
#pragma once
#include "FstDeclarations.h"
