#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Result.h"

// Checks shared by the metadata readers (tolerance 1e-6, absolute).
bool isPowerOf10(double x);
bool isMultiple(double a, double b);

// Whether a text-valued parameter of chain JSON is really a plain number (digits and at most one point).
// `out` is written only when the answer is true.
bool isNumericParamValue(const std::string& value, const std::string& effectSlug, const std::string& paramSlug,
                         double& out);

// Reads an automation curve: [[x, y], ...], a flat [x0, y0, x1, y1, ...] or objects keyed
// "position"/"value", "time"/"value", "p"/"v" or "x"/"y" (first pair the first element holds).
zb::Result parseJsonPoints(const nlohmann::json& jsonPoints, std::vector<std::pair<double, double>>& points);

// True when the tolerance is at least |a - b|; false when either is NaN.
bool approximatelyEqual(double a, double b, double tolerance);
