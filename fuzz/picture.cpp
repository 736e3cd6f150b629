// The decoder for downloaded pictures: any bytes give a picture within the caps or a refusal.
#include "engine/net/picture.h"

#include <cstdlib>

#include "fuzz_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rumble::fuzz::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  auto pic = rumble::net::decodePicture(rumble::fuzz::text(data, size), &why);
  if (pic && (pic->width <= 0 || pic->height <= 0 || pic->width > rumble::net::kMaxPictureSide ||
              pic->height > rumble::net::kMaxPictureSide ||
              pic->rgba.size() != static_cast<std::size_t>(pic->width) * pic->height * 4))
    std::abort();
  return 0;
}
