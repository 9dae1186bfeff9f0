#pragma once

// The glyphs of the notification views, drawn in opaque black so the look and feel can recolour
// them; the badge of the bell is in the shared placeholder colour 0xFF123456. The image cache keys
// on these addresses, so each text lives for the whole process.
#include <cstddef>
#include <string_view>

namespace pryx::View::AppNotifications::Icons
{
std::string_view Bell();
std::string_view BellWithBadge();
std::string_view BellCrossedOut();
std::string_view WasteBin();
std::string_view Cross();
// 17 x 16; the others are 16 x 16.
std::string_view Copy();
} // namespace pryx::View::AppNotifications::Icons
