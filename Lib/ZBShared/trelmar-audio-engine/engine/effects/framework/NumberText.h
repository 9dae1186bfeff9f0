#pragma once

#include <string>
#include <string_view>

// Number texts of parameter values, always in the C locale whatever the process locale is.
namespace zb::numtext
{
// "%f": fixed notation with six decimals. Writes into `out` (no allocation once it has the capacity).
void formatFixed (double value, int decimals, std::string& out);
std::string formatFixed (double value, int decimals = 6);

// Like the C library's text-to-double conversion in the C locale: leading white space and a sign
// are allowed, the longest number prefix is read, and a text that starts with no number gives 0.
double parseLeadingDouble (std::string_view text);
} // namespace zb::numtext
