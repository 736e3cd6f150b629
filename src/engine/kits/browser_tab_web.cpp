#include <emscripten.h>

#include "engine/kits/browser_tab.h"
#include "platform/log.h"

namespace rumble {

namespace {
EM_JS(int, rumble_open_tab, (const char* url), {
  // With noopener the browser hands back no window even when it opened one; only an exception says no.
  try {
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    return 1;
  } catch (e) {
    return 0;
  }
});
}  // namespace

bool openInNewTab(const std::string& url) {
  if (rumble_open_tab(url.c_str())) return true;
  logWarning("the browser did not open the link '" + url + "'");
  return false;
}

}  // namespace rumble
