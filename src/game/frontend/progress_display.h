#pragma once
// The timed progress shown by the boot screen, the loading screen and the menu's loading overlay.
// Nothing real is measured: the bar fills by half its length per second of game time.
#include "platform/ui.h"

namespace rumble {

// One frame of the display: grows `bar` by 0.5 x `frameSeconds` (the image keeps it within 0..1),
// then writes the bar's whole percentage, truncated, followed by "%" into `text`.
void showProgress(Image& bar, Text& text, float frameSeconds);

// The text for a fill fraction: 0.999 reads "99%", 1 reads "100%".
std::string progressText(float fill);

}  // namespace rumble
