// Snapshots of 32-bpp window surfaces: written as PNG and compared with the
// golden PNGs kept in the source tree. Any pixel change fails; a mismatch
// leaves the actual picture and a difference picture for review.
//
// Where files go:
// - goldens: <source>/platform/tests/golden/ui/<suite>/<name>.png (the
//   environment variable ZV_GOLDEN_DIR replaces the folder above <suite>);
// - pictures for review: <build>/snapshots/<suite>/ (build/<preset>, the
//   build folder the platform library was built in; ZV_SNAPSHOT_DIR replaces
//   the folder above <suite>): <name>.png is the actual picture,
//   <name>.diff.png the difference picture (differing pixels red, equal ones
//   a faded copy of the golden).
// - With ZV_UPDATE_GOLDENS=1 a missing or differing golden is written anew
//   from the actual picture and the comparison passes.
//
// Surfaces are opaque: the fourth byte of each pixel is neither written nor
// compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zv::ui {

// Pixels B, G, R, X; row r (top first) starts at bits + r x stride.
struct SurfaceView {
  int width = 0;
  int height = 0;
  ptrdiff_t stride = 0;
  const uint8_t* bits = nullptr;
};

// The surface as an RGB PNG, appended to png.
bool EncodeSnapshotPng(const SurfaceView& surface, std::vector<uint8_t>* png, std::string* error = nullptr);
// Writes the PNG, making the folders above it.
bool WriteSnapshotPng(const std::filesystem::path& file, const SurfaceView& surface, std::string* error = nullptr);
// Reads a PNG as B, G, R, A pixels, rows top first without padding.
bool ReadSnapshotPng(const std::filesystem::path& file, std::vector<uint8_t>* bgra, int* width, int* height,
                     std::string* error = nullptr);

struct SnapshotPaths {
  std::filesystem::path goldenDir;  // the suites' golden folders are below it
  std::filesystem::path outputDir;  // the suites' review folders are below it
};
// The folders described above, with the environment's overrides.
SnapshotPaths DefaultSnapshotPaths();
// Whether ZV_UPDATE_GOLDENS is 1.
bool UpdateGoldensRequested();

struct SnapshotResult {
  enum class Outcome {
    kMatch,          // equal to the golden
    kMismatch,       // differs: actual and difference pictures written
    kMissingGolden,  // no golden: the actual picture written
    kGoldenWritten,  // ZV_UPDATE_GOLDENS=1: the golden renewed
    kError,          // a file could not be read or written
  };
  Outcome outcome = Outcome::kError;
  bool ok() const { return outcome == Outcome::kMatch || outcome == Outcome::kGoldenWritten; }
  // Pixels that differ; outside the smaller of two sizes every pixel counts.
  uint64_t differingPixels = 0;
  std::filesystem::path golden;
  std::filesystem::path actual;      // written on mismatch or without a golden
  std::filesystem::path difference;  // written on mismatch
  std::string message;               // what happened, for a test's failure text
};

// Compares the surface with <goldenDir>/<suite>/<name>.png.
SnapshotResult CompareSnapshot(std::string_view suite, std::string_view name, const SurfaceView& surface,
                               const SnapshotPaths& paths = DefaultSnapshotPaths());
// Writes <outputDir>/<suite>/<name>.png for review; the path, empty on failure.
std::filesystem::path WriteSnapshotForReview(std::string_view suite, std::string_view name,
                                             const SurfaceView& surface,
                                             const SnapshotPaths& paths = DefaultSnapshotPaths());

}  // namespace zv::ui
