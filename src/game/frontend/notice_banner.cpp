/*
 * Each frame either restarts the countdown for the newest notice or runs it down.
 */
#include "game/frontend/notice_banner.h"

#include <algorithm>

#include "game/frontend/show.h"
#include "platform/log.h"
#include "platform/services.h"

namespace rumble {

void NoticeBanner::update() {
  std::vector<std::string> notices = Services::takeNotices();
  if (!notices.empty()) {
    if (text) text->text = notices.back();
    left_ = kShowSeconds;
    setShown(box, true);
    return;
  }
  if (left_ <= 0) return;
  // Clamping at zero makes the equality test below exact.
  left_ = std::max(0.0f, left_ - deltaTime());
  if (left_ == 0) setShown(box, false);
}

}  // namespace rumble
