#pragma once
// Links in a page: opened by the browser in a new tab, with no way back to the game's page.
#include <string>

namespace rumble {

// True when the browser took the link (a pop-up blocker may refuse it: then one warning line).
bool openInNewTab(const std::string& url);

}  // namespace rumble
