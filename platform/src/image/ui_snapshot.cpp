// Snapshot PNGs of window surfaces and their comparison with goldens.
#include "platform/ui_snapshot.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "image/codecs.h"

namespace zv::ui {

namespace {

namespace stdfs = std::filesystem;

// zlib's fastest level over the "up" filter: window surfaces are flat
// colours and repeated rows, which both compress well without the search
// of the higher levels or of adaptive filtering.
constexpr int kSnapshotZlibLevel = 1;
constexpr int kSnapshotFilters = PNG_FILTER_UP;

// Returns false in every case, so that callers can report and leave in one statement. A null error
// drops the text.
bool SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

bool WriteFileBytes(const stdfs::path& file, const std::vector<uint8_t>& data, std::string* error) {
  std::error_code ec;
  if (file.has_parent_path()) stdfs::create_directories(file.parent_path(), ec);
  if (ec) return SetError(error, "cannot make " + file.parent_path().string() + ": " + ec.message());
  // Written beside the picture and renamed over it: whoever waits for the
  // picture to appear (a test comparing a window with it, a script) never
  // reads it half written.
  static std::atomic<unsigned> s_nextPart{0};
  // The process id keeps processes apart and the counter keeps calls within one process apart. The
  // part file lies in the same directory, so the rename does not cross file systems.
  stdfs::path part = file;
  part += ".part-" + std::to_string(::getpid()) + "-" + std::to_string(s_nextPart++);
  std::ofstream out(part, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // Closed before the test, since buffered bytes may fail to reach the disk only at this flush;
  // close then sets the stream's fail state.
  out.close();
  if (!out) {
    stdfs::remove(part, ec);
    return SetError(error, "cannot write " + file.string());
  }
  stdfs::rename(part, file, ec);
  if (ec) {
    // A separate code for the clean-up, so that ec still holds the rename's error for the message.
    std::error_code ignored;
    stdfs::remove(part, ignored);
    return SetError(error, "cannot write " + file.string() + ": " + ec.message());
  }
  return true;
}

// A variable that is set but empty counts as unset.
stdfs::path FromEnvironment(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return stdfs::path(v && *v ? v : fallback);
}

// The fourth byte is left out on purpose: in a surface it is filler, while a golden read back as
// BGRA has 255 there.
bool SameRgb(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

}  // namespace

// A negative stride is accepted for surfaces stored bottom row first, with bits at the top row;
// its magnitude must still cover four bytes a pixel. The PNG has no alpha, as kBgrx drops the
// fourth byte.
bool EncodeSnapshotPng(const SurfaceView& surface, std::vector<uint8_t>* png, std::string* error) {
  if (!png || !surface.bits || surface.width <= 0 || surface.height <= 0 ||
      (surface.stride >= 0 ? surface.stride : -surface.stride) < static_cast<ptrdiff_t>(surface.width) * 4)
    return SetError(error, "not a 32-bpp surface");
  zv::image::PngOptions options;
  options.zlibLevel = kSnapshotZlibLevel;
  options.filters = kSnapshotFilters;
  return zv::image::EncodePng(static_cast<uint32_t>(surface.width), static_cast<uint32_t>(surface.height),
                              surface.bits, surface.stride, zv::image::RowLayout::kBgrx, options, png, error);
}

bool WriteSnapshotPng(const stdfs::path& file, const SurfaceView& surface, std::string* error) {
  std::vector<uint8_t> png;
  if (!EncodeSnapshotPng(surface, &png, error)) return false;
  return WriteFileBytes(file, png, error);
}

// Gives tightly packed BGRA, top row first, whatever colour type the file has. width and height
// are set only on success, while bgra may already be resized when the pixels fail to read.
bool ReadSnapshotPng(const stdfs::path& file, std::vector<uint8_t>* bgra, int* width, int* height,
                     std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return SetError(error, "cannot open " + file.string());
  // The extra parentheses around the first argument keep this a variable; without them the line
  // would declare a function.
  const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    SetError(error, file.string() + ": " + image.message);
    png_image_free(&image);
    return false;
  }
  // The second test keeps a row's byte count within the signed 32 bits that libpng uses for
  // strides.
  if (!zv::image::SizeAllowed(image.width, image.height, 4) || static_cast<uint64_t>(image.width) * 4 > 0x7FFFFFFFu) {
    png_image_free(&image);
    return SetError(error, file.string() + ": picture too large");
  }
  image.format = PNG_FORMAT_BGRA;
  bgra->assign(static_cast<size_t>(image.width) * image.height * 4, 0);
  if (!png_image_finish_read(&image, nullptr, bgra->data(), 0, nullptr)) {
    SetError(error, file.string() + ": " + image.message);
    png_image_free(&image);
    return false;
  }
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  png_image_free(&image);
  return true;
}

SnapshotPaths DefaultSnapshotPaths() {
  SnapshotPaths p;
  p.goldenDir = FromEnvironment("ZV_GOLDEN_DIR", ZV_SNAPSHOT_GOLDEN_DIR);
  // The build directory macro is joined to the text after it by the preprocessor's literal
  // pasting, so it must expand to a string literal.
  p.outputDir = FromEnvironment("ZV_SNAPSHOT_DIR", ZV_SNAPSHOT_BUILD_DIR "/snapshots");
  return p;
}

// Only the exact text "1" counts; "true" or "yes" leaves the goldens alone.
bool UpdateGoldensRequested() {
  const char* v = std::getenv("ZV_UPDATE_GOLDENS");
  return v && std::strcmp(v, "1") == 0;
}

// Returns the path written, or an empty path on failure; the reason is dropped because no error
// string is passed on.
stdfs::path WriteSnapshotForReview(std::string_view suite, std::string_view name, const SurfaceView& surface,
                                   const SnapshotPaths& paths) {
  const stdfs::path file = paths.outputDir / stdfs::path(std::string(suite)) / (std::string(name) + ".png");
  return WriteSnapshotPng(file, surface, nullptr) ? file : stdfs::path();
}

// Where a step fails, only the message is set and the outcome keeps the value SnapshotResult
// starts with. The other returns set the outcome themselves.
SnapshotResult CompareSnapshot(std::string_view suite, std::string_view name, const SurfaceView& surface,
                               const SnapshotPaths& paths) {
  SnapshotResult r;
  const std::string file = std::string(name) + ".png";
  const stdfs::path review = paths.outputDir / stdfs::path(std::string(suite));
  r.golden = paths.goldenDir / stdfs::path(std::string(suite)) / file;
  std::string error;
  std::vector<uint8_t> actualPng;
  // Encoding first also validates the surface, so the pixel loop below can index its bits. The
  // same bytes later serve as the golden or as the actual picture.
  if (!EncodeSnapshotPng(surface, &actualPng, &error)) {
    r.message = error;
    return r;
  }
  const bool update = UpdateGoldensRequested();
  std::error_code ec;
  if (!stdfs::exists(r.golden, ec)) {
    if (update) {
      if (!WriteFileBytes(r.golden, actualPng, &error)) {
        r.message = error;
        return r;
      }
      r.outcome = SnapshotResult::Outcome::kGoldenWritten;
      r.message = "golden written: " + r.golden.string();
      return r;
    }
    r.actual = review / file;
    if (!WriteFileBytes(r.actual, actualPng, &error)) {
      r.message = error;
      return r;
    }
    r.outcome = SnapshotResult::Outcome::kMissingGolden;
    // With nothing to compare against, every pixel counts as differing.
    r.differingPixels = static_cast<uint64_t>(surface.width) * static_cast<uint64_t>(surface.height);
    r.message = "no golden " + r.golden.string() + "; the actual picture is " + r.actual.string() +
                " (ZV_UPDATE_GOLDENS=1 writes it as the golden)";
    return r;
  }
  std::vector<uint8_t> golden;
  int gw = 0, gh = 0;
  if (!ReadSnapshotPng(r.golden, &golden, &gw, &gh, &error)) {
    r.message = error;
    return r;
  }
  // Count over the larger of both sizes; pixels only one picture has differ.
  const int w = std::max(gw, surface.width), h = std::max(gh, surface.height);
  // With a golden of 100 x 50 and a surface of 120 x 40, the canvas is 120 x 50. Only 100 x 40
  // pixels are in both, so at least 2000 of the 6000 differ.
  std::vector<uint8_t> diff(static_cast<size_t>(w) * h * 4, 0);
  uint64_t differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool inActual = x < surface.width && y < surface.height;
      const bool inGolden = x < gw && y < gh;
      const uint8_t* a = inActual ? surface.bits + static_cast<ptrdiff_t>(y) * surface.stride + 4 * x : nullptr;
      const uint8_t* g = inGolden ? golden.data() + (static_cast<size_t>(y) * gw + x) * 4 : nullptr;
      uint8_t* d = diff.data() + (static_cast<size_t>(y) * w + x) * 4;
      if (a && g && SameRgb(a, g)) {
        // Equal pixels are faded to a quarter of their contrast, so that the red ones stand out: 0
        // becomes 192 and 255 stays 255.
        for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(255 - (255 - g[k]) / 4);
      } else {
        ++differing;
        d[0] = 0, d[1] = 0, d[2] = 255;  // red
      }
      d[3] = 255;
    }
  r.differingPixels = differing;
  if (differing == 0) {
    r.outcome = SnapshotResult::Outcome::kMatch;
    return r;
  }
  // Reached only when pixels differ, so an update run does not rewrite goldens that already match.
  if (update) {
    if (!WriteFileBytes(r.golden, actualPng, &error)) {
      r.message = error;
      return r;
    }
    r.outcome = SnapshotResult::Outcome::kGoldenWritten;
    r.message = "golden renewed: " + r.golden.string();
    return r;
  }
  r.actual = review / file;
  r.difference = review / (std::string(name) + ".diff.png");
  std::vector<uint8_t> diffPng;
  const SurfaceView diffView{w, h, static_cast<ptrdiff_t>(w) * 4, diff.data()};
  // The actual picture is written first, so it is there to look at even when the difference
  // picture then fails.
  if (!WriteFileBytes(r.actual, actualPng, &error) || !EncodeSnapshotPng(diffView, &diffPng, &error) ||
      !WriteFileBytes(r.difference, diffPng, &error)) {
    r.message = error;
    return r;
  }
  r.outcome = SnapshotResult::Outcome::kMismatch;
  r.message = std::to_string(differing) + " pixels differ from " + r.golden.string() + " (" +
              std::to_string(surface.width) + " x " + std::to_string(surface.height) + " against " +
              std::to_string(gw) + " x " + std::to_string(gh) + "); actual " + r.actual.string() +
              ", difference " + r.difference.string();
  return r;
}

}  // namespace zv::ui
