#include "View/AppNotifications/NotificationIcons.h"

namespace pryx::View::AppNotifications::Icons
{
namespace
{
const char bellIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M8 1.5c-2.6 0-4.5 2-4.5 4.6v3.4L2 11.5v1h12v-1l-1.5-2V6.1C12.5 3.5 10.6 1.5 8 1.5zM6.3 13.5a1.8 1.8 0 0 0 3.4 0z" fill="#000000"/></svg>)";

const char bellWithBadgeIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M8 1.5c-2.6 0-4.5 2-4.5 4.6v3.4L2 11.5v1h12v-1l-1.5-2V6.1C12.5 3.5 10.6 1.5 8 1.5zM6.3 13.5a1.8 1.8 0 0 0 3.4 0z" fill="#000000"/>
<circle cx="12.5" cy="3.5" r="3.2" fill="#123456"/></svg>)";

const char bellCrossedOutIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M8 2.5c-2 0-3.5 1.6-3.5 3.6v3.6L3.2 11.5h9.6l-1.3-1.8V6.1c0-2-1.5-3.6-3.5-3.6zM6.5 13.5a1.6 1.6 0 0 0 3 0" fill="none" stroke="#000000" stroke-width="1"/>
<path d="M2 2l12 12" fill="none" stroke="#000000" stroke-width="1.2"/></svg>)";

const char wasteBinIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M2 3.5h12M6 3.5V2h4v1.5M3.5 3.5l1 10.5h7l1-10.5M6.5 6v5.5M9.5 6v5.5" fill="none" stroke="#000000" stroke-width="1"/></svg>)";

const char crossIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M4 4l8 8M12 4l-8 8" fill="none" stroke="#000000" stroke-width="1.2"/></svg>)";

const char copyIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="17" height="16" viewBox="0 0 17 16">
<path d="M5.5 4.5h8v10h-8zM3.5 11.5h-1v-10h8v1" fill="none" stroke="#000000" stroke-width="1"/></svg>)";
} // namespace

std::string_view Bell() { return bellIcon; }
std::string_view BellWithBadge() { return bellWithBadgeIcon; }
std::string_view BellCrossedOut() { return bellCrossedOutIcon; }
std::string_view WasteBin() { return wasteBinIcon; }
std::string_view Cross() { return crossIcon; }
std::string_view Copy() { return copyIcon; }
} // namespace pryx::View::AppNotifications::Icons
