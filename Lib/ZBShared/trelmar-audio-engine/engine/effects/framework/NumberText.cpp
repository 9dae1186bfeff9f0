#include "effects/framework/NumberText.h"

#include <charconv>
#include <cmath>

namespace zb::numtext
{
void formatFixed (double value, int decimals, std::string& out)
{
    char buffer[400];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
    {
        out.assign (std::isnan (value) ? "nan" : "inf");
        return;
    }
    out.assign (buffer, result.ptr);
}

std::string formatFixed (double value, int decimals)
{
    std::string text;
    formatFixed (value, decimals, text);
    return text;
}

double parseLeadingDouble (std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        ++i;
    }
    double value = 0.0;
    const auto result = std::from_chars (text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        return 0.0;
    if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}
} // namespace zb::numtext
