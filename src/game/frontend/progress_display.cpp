/*
 * Grows a bar by game time and words its fill as a percentage.
 */
#include "game/frontend/progress_display.h"

#include <string>

namespace rumble {

namespace {
constexpr float kFillPerSecond = 0.5f;
}

void showProgress(Image& bar, Text& text, float frameSeconds) {
  if (bar.fill() <= 1) bar.setFill(bar.fill() + kFillPerSecond * frameSeconds);
  // Reads the fill back, so the text matches what the image kept.
  text.text = progressText(bar.fill());
}

std::string progressText(float fill) {
  return std::to_string(static_cast<int>(fill * 100.0f)) + "%";
}

}  // namespace rumble
