#pragma once
// Decoding pictures that come from outside (PNG or JPEG). The header is checked before any pixel is
// decoded, so a small file that claims a huge picture costs nothing.
#include <memory>
#include <string>

#include "platform/ui.h"

namespace rumble::net {

constexpr int kMaxPictureSide = 2048;
constexpr std::size_t kMaxPictureBytes = 1024 * 1024;

// RGBA pixels, or null with the reason in `why`.
std::shared_ptr<Picture> decodePicture(const std::string& bytes, std::string* why = nullptr);
// What is shown where a picture could not be had: a small flat grey square.
std::shared_ptr<Picture> placeholderPicture();

}  // namespace rumble::net
