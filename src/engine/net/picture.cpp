#include "engine/net/picture.h"

#include <jpeglib.h>
#include <png.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// Pictures from the network go through Debian's libpng and libjpeg-turbo, which are fuzzed upstream
// without end, and only after their header has been read and checked against the caps.

namespace rumble::net {
namespace {
std::uint64_t nextVersion() {
  static std::atomic<std::uint64_t> v{1};
  return v++;
}

bool sizeAllowed(std::uint64_t w, std::uint64_t h) {
  return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide;
}

std::string sizeRefusal(std::uint64_t w, std::uint64_t h) {
  return "picture of " + std::to_string(w) + " x " + std::to_string(h) + " is over the limit";
}

std::shared_ptr<Picture> decodePng(const std::string& bytes, std::string& why) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    why = std::string("picture does not decode: ") + image.message;
    return nullptr;
  }
  if (!sizeAllowed(image.width, image.height)) {
    why = sizeRefusal(image.width, image.height);
    png_image_free(&image);
    return nullptr;
  }
  image.format = PNG_FORMAT_RGBA;
  auto pic = std::make_shared<Picture>();
  pic->width = static_cast<int>(image.width);
  pic->height = static_cast<int>(image.height);
  pic->rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pic->rgba.data(), 0, nullptr)) {
    why = std::string("picture does not decode: ") + image.message;
    png_image_free(&image);
    return nullptr;
  }
  return pic;
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back here.
struct JpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX] = {};
  bool damaged = false;  // a warning about the data: the picture would come out partly grey
};

// A progressive JPEG may hold any number of scans, each a full pass over the picture; a few hundred is
// far more than any real picture has.
constexpr int kMaxJpegScans = 200;

void jpegFail(j_common_ptr c) {
  auto* e = reinterpret_cast<JpegErrors*>(c->err);
  (*c->err->format_message)(c, e->message);
  std::longjmp(e->back, 1);
}

void jpegMessage(j_common_ptr c, int level) {
  auto* e = reinterpret_cast<JpegErrors*>(c->err);
  if (level < 0 && !e->damaged) {
    e->damaged = true;
    (*c->err->format_message)(c, e->message);
  }
}

void jpegProgress(j_common_ptr c) {
  auto* d = reinterpret_cast<j_decompress_ptr>(c);
  if (d->input_scan_number > kMaxJpegScans) {
    auto* e = reinterpret_cast<JpegErrors*>(c->err);
    std::snprintf(e->message, sizeof e->message, "more than %d scans", kMaxJpegScans);
    std::longjmp(e->back, 1);
  }
}

// Everything that must survive a longjmp lives outside the functions that call setjmp, and those
// functions hold nothing with a destructor: only libjpeg's own calls may jump out of them.
struct JpegDecode {
  jpeg_decompress_struct info;
  JpegErrors errors;
  jpeg_progress_mgr progress;
};

bool readJpegHeader(JpegDecode& j, const unsigned char* data, unsigned long size) {
  if (setjmp(j.errors.back)) return false;
  jpeg_create_decompress(&j.info);
  j.info.progress = &j.progress;
  jpeg_mem_src(&j.info, data, size);
  jpeg_read_header(&j.info, TRUE);
  return true;
}

bool readJpegPixels(JpegDecode& j, unsigned char* out, std::size_t rowBytes) {
  if (setjmp(j.errors.back)) return false;
  j.info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&j.info);
  if (j.info.output_components != 4) return false;
  while (j.info.output_scanline < j.info.output_height) {
    JSAMPROW line = out + rowBytes * j.info.output_scanline;
    if (jpeg_read_scanlines(&j.info, &line, 1) != 1) return false;
  }
  if (j.errors.damaged) return false;
  jpeg_finish_decompress(&j.info);
  return !j.errors.damaged;
}

std::shared_ptr<Picture> decodeJpeg(const std::string& bytes, std::string& why) {
  auto j = std::make_unique<JpegDecode>();
  std::memset(&j->info, 0, sizeof j->info);
  j->info.err = jpeg_std_error(&j->errors.mgr);
  j->errors.mgr.error_exit = jpegFail;
  j->errors.mgr.emit_message = jpegMessage;
  j->progress.progress_monitor = jpegProgress;
  std::shared_ptr<Picture> pic;
  if (readJpegHeader(*j, reinterpret_cast<const unsigned char*>(bytes.data()),
                     static_cast<unsigned long>(bytes.size()))) {
    // The header's size is checked before a single pixel is decoded or any memory is taken for them.
    if (!sizeAllowed(j->info.image_width, j->info.image_height)) {
      why = sizeRefusal(j->info.image_width, j->info.image_height);
      jpeg_destroy_decompress(&j->info);
      return nullptr;
    }
    pic = std::make_shared<Picture>();
    pic->width = static_cast<int>(j->info.image_width);
    pic->height = static_cast<int>(j->info.image_height);
    const std::size_t row = static_cast<std::size_t>(pic->width) * 4;
    pic->rgba.resize(row * static_cast<std::size_t>(pic->height));
    if (!readJpegPixels(*j, pic->rgba.data(), row) || j->info.output_width != j->info.image_width ||
        j->info.output_height != j->info.image_height)
      pic.reset();
  }
  jpeg_destroy_decompress(&j->info);
  if (pic) return pic;
  if (j->errors.message[0] == '\0')
    std::snprintf(j->errors.message, sizeof j->errors.message, "unexpected layout");
  why = std::string(j->errors.damaged ? "picture is damaged: " : "picture does not decode: ") +
        j->errors.message;
  return nullptr;
}

}  // namespace

std::shared_ptr<Picture> decodePicture(const std::string& bytes, std::string* why) {
  std::string reason;
  auto fail = [&](std::string text) -> std::shared_ptr<Picture> {
    if (why) *why = std::move(text);
    return nullptr;
  };
  if (bytes.empty()) return fail("empty body");
  if (bytes.size() > kMaxPictureBytes) return fail("picture file too large");
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  std::shared_ptr<Picture> pic;
  // Told apart by their first bytes: nothing else is handed to a decoder.
  if (bytes.size() >= 8 && std::memcmp(b, kPng, 8) == 0)
    pic = decodePng(bytes, reason);
  else if (bytes.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
    pic = decodeJpeg(bytes, reason);
  else
    return fail("not a picture");
  if (!pic) return fail(reason);
  pic->version = nextVersion();
  return pic;
}

// Shades of grey: a picture sign (a frame around a hill and a sun) on a plain card, so that the space
// reads as "no picture" rather than as something broken.
std::shared_ptr<Picture> placeholderPicture() {
  constexpr int kSide = 64;
  auto pic = std::make_shared<Picture>();
  pic->width = pic->height = kSide;
  pic->rgba.resize(static_cast<std::size_t>(kSide) * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kSide * 2 - 1,
                  v = 1 - (static_cast<float>(y) + 0.5f) / kSide * 2;
      const float ax = std::fabs(u), ay = std::fabs(v);
      const bool frame = ax < 0.62f && ay < 0.5f && (ax > 0.54f || ay > 0.42f);
      const bool inside = ax <= 0.54f && ay <= 0.42f;
      const bool hill = inside && (u + 0.1f) * (u + 0.1f) + (v + 0.95f) * (v + 0.95f) < 0.7f * 0.7f;
      const bool sun = (u - 0.28f) * (u - 0.28f) + (v - 0.18f) * (v - 0.18f) < 0.12f * 0.12f;
      const std::uint8_t g = (frame || hill || sun) ? 150 : 104;
      std::uint8_t* px = &pic->rgba[(static_cast<std::size_t>(y) * kSide + x) * 4];
      px[0] = px[1] = px[2] = g;
      px[3] = 255;
    }
  pic->version = nextVersion();
  return pic;
}

}  // namespace rumble::net
