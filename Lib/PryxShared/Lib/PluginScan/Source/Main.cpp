#include "PryxPluginScan.h"

START_JUCE_APPLICATION(PryxPluginScan)
