#pragma once

#include "effects/metadata/EffectMetadata.h"

#include <optional>
#include <string_view>

// Conversions of one float parameter's value between its plain form (in
// `unit`), its normalised position in [0, 1] and its display form (in
// `displayUnit`). Stateless; safe on any thread, the audio thread included.

double convertToNormValue (double value, const FloatParamMetadata& meta);
double convertFromNormValue (double norm, const FloatParamMetadata& meta);
double getUnitBasedScaling (const FloatParamMetadata& meta);
double convertToDisplayValue (double value, const FloatParamMetadata& meta);
double convertFromDisplayValue (double displayValue, const FloatParamMetadata& meta);

// Snaps to the step (a grid on the display value) and clamps to the range.
double applyStep (double value, const FloatParamMetadata& meta);

// The first number in the text ("-12.5 dB" -> -12.5, "50%" -> 50), read in the
// C locale; no value when the text holds none.
std::optional<float> parseNumber (std::string_view text);
