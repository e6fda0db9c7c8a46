// The renderer's own JPEG encoder, judged by libjpeg: every stream decodes
// without a warning and its coefficients stay within 1 of a floating-point
// DCT of the same samples, quantised the same way. And the libjpeg-based RGB
// encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "rndr_image/dct_encoder.h"
#include "rndr_image/fast_paths.h"

using namespace rndr;
using Bytes = std::vector<BYTE>;

namespace {

// ---- libjpeg as the judge --------------------------------------------------------

struct JudgeError {
  // This must stay the first member: libjpeg hands JudgeExit a pointer to pub, and the cast back
  // to JudgeError relies on both sharing one address.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  std::string message;
};

// libjpeg requires its error_exit hook never to return, so this one formats the message first and
// then jumps to the setjmp in DecodeInto.
void JudgeExit(j_common_ptr cinfo) {
  JudgeError* e = reinterpret_cast<JudgeError*>(cinfo->err);
  char text[JMSG_LENGTH_MAX];
  cinfo->err->format_message(cinfo, text);
  e->message = text;
  std::longjmp(e->jump, 1);
}

// What libjpeg found in one stream. The header fields are filled on both paths, but blocksAcross,
// blocksDown and coef only when Decode runs without pixels. After an error the fields hold
// whatever was reached before it.
struct Decoded {
  bool ok = false;
  std::string error;
  long warnings = 0;
  int width = 0, height = 0, components = 0;
  int h[4] = {}, v[4] = {};
  bool adobe = false;
  int transform = -1;
  bool jfif = false;
  // Per component: blocks across and down, and the quantised coefficients
  // of every block in natural order.
  int blocksAcross[4] = {}, blocksDown[4] = {};
  // Row by row: block (bx, by) of component c is coef[c][by * blocksAcross[c] + bx], with 64
  // values each.
  std::vector<std::vector<int>> coef[4];
};

// Lives on the heap, outside the frame that calls setjmp, so its contents are still well defined
// after a longjmp.
struct DecodeJob {
  jpeg_decompress_struct cinfo;
  JudgeError err;
};

// Reads the whole stream, either to pixels or to coefficients, and returns false once libjpeg
// reports an error. Destroying the decompressor is left to Decode on both paths.
bool DecodeInto(DecodeJob& job, const Bytes& data, Decoded& d, bool pixels) {
  // Has to precede the first libjpeg call, since an error raised before it would have no place to
  // jump to.
  if (setjmp(job.err.jump)) return false;
  jpeg_create_decompress(&job.cinfo);
  jpeg_mem_src(&job.cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&job.cinfo, TRUE);
  d.width = static_cast<int>(job.cinfo.image_width);
  d.height = static_cast<int>(job.cinfo.image_height);
  d.components = job.cinfo.num_components;
  d.adobe = job.cinfo.saw_Adobe_marker;
  d.transform = job.cinfo.Adobe_transform;
  d.jfif = job.cinfo.saw_JFIF_marker;
  for (int c = 0; c < d.components; ++c) {
    d.h[c] = job.cinfo.comp_info[c].h_samp_factor;
    d.v[c] = job.cinfo.comp_info[c].v_samp_factor;
  }
  if (pixels) {
    // Three components are converted to RGB. Other counts keep the stream's own colour space,
    // which asks libjpeg for no conversion.
    job.cinfo.out_color_space = d.components == 3 ? JCS_RGB : job.cinfo.jpeg_color_space;
    jpeg_start_decompress(&job.cinfo);
    std::vector<JSAMPLE> line(static_cast<size_t>(job.cinfo.output_width) * job.cinfo.output_components);
    // The pixel values are dropped; reading them only shows whether libjpeg fails or warns. Every
    // line has to be read, as jpeg_finish_decompress raises an error when lines are left over.
    while (job.cinfo.output_scanline < job.cinfo.output_height) {
      JSAMPROW row = line.data();
      jpeg_read_scanlines(&job.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&job.cinfo);
  } else {
    // Gives the quantised values straight from entropy decoding, without inverse transform or
    // upsampling, so sampling ratios that libjpeg cannot upsample can be checked as well.
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&job.cinfo);
    const int mcusAcross = static_cast<int>(job.cinfo.MCUs_per_row);
    const int mcuRows = static_cast<int>(job.cinfo.total_iMCU_rows);
    for (int c = 0; c < d.components; ++c) {
      jpeg_component_info* ci = &job.cinfo.comp_info[c];
      // A lone component is stored without padding to whole MCUs, several are padded. For a width
      // of 37 with factors 2, 1, 1 an MCU is 16 pixels wide, so there are 3 across: 6 blocks for
      // component 0 and 3 for each of the others.
      const int across = d.components == 1 ? static_cast<int>(ci->width_in_blocks) : mcusAcross * ci->h_samp_factor;
      const int down = d.components == 1 ? static_cast<int>(ci->height_in_blocks) : mcuRows * ci->v_samp_factor;
      d.blocksAcross[c] = across;
      d.blocksDown[c] = down;
      for (int by = 0; by < down; ++by) {
        // Asks for one block row at a time, read only. The row belongs to libjpeg, which releases
        // it in jpeg_finish_decompress, hence the copy into d.coef.
        JBLOCKARRAY rows = job.cinfo.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&job.cinfo), arrays[c],
                                                             static_cast<JDIMENSION>(by), 1, FALSE);
        for (int bx = 0; bx < across; ++bx) {
          std::vector<int> block(64);
          for (int i = 0; i < 64; ++i) block[i] = rows[0][bx][i];
          d.coef[c].push_back(block);
        }
      }
    }
    jpeg_finish_decompress(&job.cinfo);
  }
  // Taken after jpeg_finish_decompress, so that warnings about the end of the stream are counted
  // too.
  d.warnings = job.cinfo.err->num_warnings;
  return true;
}

// Sets up the error handling, runs DecodeInto and cleans up whatever the outcome. By default it
// collects coefficients; with pixels set it only checks that the image decodes.
Decoded Decode(const Bytes& data, bool pixels = false) {
  Decoded d;
  // The braces zero the structure, so jpeg_destroy_decompress finds no stray memory manager even
  // if creation itself failed.
  DecodeJob* job = new DecodeJob{};
  // jpeg_std_error fills in every hook, so the two replacements must come after it. The empty
  // output_message keeps warnings off stderr while they are still counted.
  job->cinfo.err = jpeg_std_error(&job->err.pub);
  job->err.pub.error_exit = JudgeExit;
  job->err.pub.output_message = [](j_common_ptr) {};
  d.ok = DecodeInto(*job, data, d, pixels);
  d.error = job->err.message;
  // An error jumps past the line in DecodeInto that copies the count, so it is fetched here.
  if (!d.ok) d.warnings = job->cinfo.err->num_warnings;
  jpeg_destroy_decompress(&job->cinfo);
  delete job;
  return d;
}

// ---- The reference transform, from the definitions ---------------------------------

const int kZigzagNatural[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// One encoder set-up. When given, h and v hold one sampling factor per component, and scale
// multiplies the base quantisation values.
struct Params {
  const char* name;
  int width, height, components;
  std::vector<BYTE> h, v;  // empty: none given
  float scale;
  // The value expected in the Adobe marker: 0 stores the components as they are, 1 is YCbCr and 2
  // is YCCK.
  BYTE transform;
};

// Samples of component k at image (x, y), colour-converted and level-shifted
// as the encoder defines it.
int Sample(const Bytes& img, const Params& p, int k, int x, int y) {
  // Positions past the right or bottom edge repeat the last column or row, which is how partial
  // MCUs are filled.
  x = std::min(x, p.width - 1);
  y = std::min(y, p.height - 1);
  const BYTE* px = img.data() + (static_cast<size_t>(y) * p.width + x) * p.components;
  if (p.transform == 0) return px[k] - 128;
  int R = px[0], G = px[1], B = px[2];
  // With a transform, the first three of four components are complemented to RGB before
  // conversion, while the fourth is only level-shifted.
  if (p.components == 4) {
    if (k == 3) return px[3] - 128;
    R = 255 - R;
    G = 255 - G;
    B = 255 - B;
  }
  // The weights are in 256ths. Those of component 0 add up to 256, so white gives 255 - 128 = 127.
  // Those of the other two add up to 0, so any grey gives 0 and they need no level shift of their
  // own.
  if (k == 0) return ((77 * R + 150 * G + 29 * B + 128) >> 8) - 128;
  if (k == 1) return (128 * B - 43 * R - 85 * G + 128) >> 8;
  return (128 * R - 107 * G - 21 * B + 128) >> 8;
}

// Finds which full-size column or row inside the MCU supplies sample i of a component. Subsampling
// drops samples and does not average them: with factors 2 and 1, sample 3 comes from position 6.
// With 3 and 2, sample 7 comes from 7 / 2 * 3 + 1 = 10.
int KeptIndex(int i, int maxFactor, int own) {
  if (maxFactor == own) return i;
  if (maxFactor % own == 0) return i * (maxFactor / own);
  return (i / own) * maxFactor + i % own;  // (3, 2): 0 1 3 4 ..., (4, 3): 0 1 2 4 ...
}

// Rounds twice, first to a whole number and then in the division, with halves going away from
// zero. The sign of q / 2 follows r because integer division truncates: 7.6 with q = 5 becomes 8,
// then (8 + 2) / 5 = 2, and -7.6 becomes -2.
int Quantise(double v, int q) {
  const int r = static_cast<int>(std::lround(v));
  return r >= 0 ? (r + q / 2) / q : (r - q / 2) / q;
}

// Base values in zigzag order, used here for components 0 and 3.
const BYTE kTable0[64] = {18, 12, 13, 13, 14, 12, 17, 17, 17, 18, 27, 19, 20, 21, 27, 34,
                          29, 27, 27, 25, 36, 52, 51, 41, 32, 41, 48, 50, 63, 64, 60, 61,
                          61, 60, 67, 69, 80, 81, 73, 71, 73, 74, 65, 78, 86, 87, 87, 89,
                          93, 103, 103, 103, 101, 91, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103};
const BYTE kTable1Head[17] = {19, 20, 20, 26, 23, 26, 50, 29, 29, 50, 69, 69, 59, 69, 69, 103, 103};

// The second table is stored by its first 17 zigzag positions; 17 and 18 are 87 and all later ones
// 103.
int BaseValue(int table, int zz) {
  if (table == 0) return kTable0[zz];
  if (zz < 17) return kTable1Head[zz];
  return zz == 17 || zz == 18 ? 87 : 103;
}

// Truncates after scaling and keeps the result within 1 to 255: 0.2 * 18 = 3.6 gives 3, 0.05 * 19
// gives 1 and 3 * 103 = 309 gives 255. The lower limit also keeps Quantise from dividing by zero.
int QuantValue(int table, int zz, float scale) {
  const float v = scale * static_cast<float>(BaseValue(table, zz));
  return v < 1.0f ? 1 : v > 255.0f ? 255 : static_cast<int>(v);
}

// Compares every block of every component with the reference.
void CheckCoefficients(const Bytes& img, const Params& p, const Decoded& d) {
  int hmax = 1, vmax = 1;
  int h[4] = {1, 1, 1, 1}, v[4] = {1, 1, 1, 1};
  // A single component stays 1 x 1 even when factors are given, as in the 21 x 13 grey shape with
  // factors of 2.
  if (p.components > 1)
    for (int c = 0; c < p.components; ++c) {
      if (!p.h.empty()) h[c] = p.h[c];
      if (!p.v.empty()) v[c] = p.v[c];
    }
  for (int c = 0; c < p.components; ++c) {
    hmax = std::max(hmax, h[c]);
    vmax = std::max(vmax, v[c]);
  }
  // Rounded up to cover the image: a width of 37 with hmax 2 gives (37 + 15) / 16 = 3.
  const int mcusAcross = (p.width + 8 * hmax - 1) / (8 * hmax);
  const int mcuRows = (p.height + 8 * vmax - 1) / (8 * vmax);
  int worst = 0;
  for (int c = 0; c < p.components; ++c) {
    // The choice depends on position alone, so components 1 and 2 take the second table for RGB
    // and CMYK as well.
    const int table = (c == 1 || c == 2) ? 1 : 0;
    // The block index below assumes at least this row length. A failed ASSERT leaves only this
    // function, and the calling test carries on.
    ASSERT_GE(d.blocksAcross[c], mcusAcross * h[c]);
    for (int my = 0; my < mcuRows; ++my)
      for (int mx = 0; mx < mcusAcross; ++mx)
        for (int j = 0; j < h[c] * v[c]; ++j) {
          // Blocks of a component within an MCU run row by row: with factors 2 x 2, block 3 has by
          // = 1 and bx = 1.
          const int by = j / h[c], bx = j % h[c];
          double f[8][8];
          for (int yy = 0; yy < 8; ++yy)
            for (int xx = 0; xx < 8; ++xx) {
              // Rows and columns are first counted in the component's own samples across the MCU,
              // then mapped to full-size offsets. Sample takes care of those beyond the image.
              const int pr = KeptIndex(8 * by + yy, vmax, v[c]);
              const int pc = KeptIndex(8 * bx + xx, hmax, h[c]);
              f[yy][xx] = Sample(img, p, c, mx * 8 * hmax + pc, my * 8 * vmax + pr);
            }
          // Turns MCU order into the row order of Decoded. With 2 x 2 factors and 6 blocks across,
          // block 3 of MCU (1, 1) is at (2 + 1) * 6 + (2 + 1) = 21.
          const size_t index = static_cast<size_t>(my * v[c] + by) * d.blocksAcross[c] + (mx * h[c] + bx);
          ASSERT_LT(index, d.coef[c].size());
          const std::vector<int>& got = d.coef[c][index];
          for (int zz = 0; zz < 64; ++zz) {
            // The quantisation values are in zigzag order but libjpeg's coefficients are in
            // natural order, so both indices are needed. Zigzag 2 is natural 8: u = 0, w = 1.
            const int n = kZigzagNatural[zz];
            const int u = n % 8, w = n / 8;  // horizontal and vertical frequency
            double sum = 0;
            for (int yy = 0; yy < 8; ++yy)
              for (int xx = 0; xx < 8; ++xx)
                sum += f[yy][xx] * std::cos((2 * xx + 1) * u * M_PI / 16) * std::cos((2 * yy + 1) * w * M_PI / 16);
            // The usual DCT scaling. A block with 100 everywhere has sum 6400 at zero frequency,
            // so F = 0.25 * 0.5 * 6400 = 800.
            const double cu = u ? 1.0 : 1.0 / std::sqrt(2.0), cw = w ? 1.0 : 1.0 / std::sqrt(2.0);
            const double F = 0.25 * cu * cw * sum;
            const int want = Quantise(F, QuantValue(table, zz, p.scale));
            const int diff = std::abs(got[n] - want);
            worst = std::max(worst, diff);
            ASSERT_LE(diff, 1) << "component " << c << " MCU " << mx << "," << my << " block " << j << " zigzag " << zz;
          }
        }
  }
}

// Photo-like content: smooth gradients and shapes with a little noise.
Bytes PhotoLike(int w, int h, int components, unsigned seed) {
  // The standard fixes the sequence of mt19937, so the same seed gives the same noise in every
  // run.
  std::mt19937 rng(seed);
  Bytes img(static_cast<size_t>(w) * h * components);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < components; ++k) {
        const double base = 128 + 90 * std::sin(x * 0.05 + k) * std::cos(y * 0.07 - k) + ((x / 13 + y / 11) % 2) * 30;
        // Noise of -10 to 10 on a base that can reach 248, so the sum may pass 255 and has to be
        // clamped before the cast.
        const int v = static_cast<int>(base) + static_cast<int>(rng() % 21) - 10;
        img[(static_cast<size_t>(y) * w + x) * components + k] = static_cast<BYTE>(std::clamp(v, 0, 255));
      }
  return img;
}

// Encodes once with a new encoder and the built-in tables, returning just the bytes written. A
// capacity of 0 means the worst-case size. It uses EXPECT because ASSERT cannot be used in a
// function that returns a value.
Bytes Encode(const Params& p, const Bytes& img, INT* pStatus = nullptr, size_t capacity = 0) {
  CRndr_DCT enc;
  EXPECT_TRUE(enc.InitDctEncoder(p.width, p.height, p.components, p.h.empty() ? nullptr : p.h.data(),
                                 p.v.empty() ? nullptr : p.v.data(), nullptr, p.scale, p.transform));
  const size_t worst = enc.WorstCaseSize();
  Bytes out(capacity ? capacity : worst);
  const INT n = enc.DctEncode(img.data(), static_cast<INT>(img.size()), out.data(), out.size());
  if (pStatus) *pStatus = enc.Status();
  EXPECT_LE(static_cast<size_t>(n), out.size());
  out.resize(static_cast<size_t>(n));
  return out;
}

// Each shape is encoded, its header fields compared with the parameters, its coefficients checked
// against the reference and, where possible, its pixels decoded.
TEST(DctEncoder, ShapesDecodeAndMatchTheReferenceTransform) {
  const std::vector<Params> shapes = {
      {"grey 1 x 1", 1, 1, 1, {}, {}, 1.0f, 0},
      {"grey 8 x 8", 8, 8, 1, {}, {}, 1.0f, 0},
      {"grey with factors given", 21, 13, 1, {2}, {2}, 0.5f, 0},
      {"two components", 19, 9, 2, {2, 1}, {1, 1}, 1.0f, 0},
      {"RGB 10 x 10", 10, 10, 3, {}, {}, 1.0f, 0},
      {"YCbCr 10 x 10", 10, 10, 3, {}, {}, 0.2f, 1},
      {"YCbCr 4:2:0", 37, 29, 3, {2, 1, 1}, {2, 1, 1}, 0.2f, 1},
      {"YCbCr 4:2:2", 33, 17, 3, {2, 1, 1}, {1, 1, 1}, 1.0f, 1},
      {"YCbCr 3:1", 50, 9, 3, {3, 1, 1}, {1, 1, 1}, 1.0f, 1},
      {"4:3:1 across, 3:2:1 down", 70, 41, 3, {4, 3, 1}, {1, 1, 1}, 1.0f, 1},
      {"3:2:1 down", 17, 60, 3, {1, 1, 1}, {3, 2, 1}, 1.0f, 1},
      {"4:2:1 down", 17, 70, 3, {1, 1, 1}, {4, 2, 1}, 1.0f, 1},
      {"fine quantisation", 24, 24, 3, {2, 1, 1}, {2, 1, 1}, 0.05f, 1},
      {"coarse quantisation", 24, 24, 3, {}, {}, 2.0f, 1},
      {"CMYK", 23, 11, 4, {}, {}, 1.0f, 0},
      {"YCCK", 23, 11, 4, {2, 1, 1, 2}, {2, 1, 1, 2}, 0.5f, 2},
      {"a 4958-pixel row", 4958, 1, 3, {2, 1, 1}, {2, 1, 1}, 0.2f, 1},
      {"a 4958-pixel grey row", 4958, 3, 1, {}, {}, 1.0f, 0},
  };
  unsigned seed = 1;
  for (const Params& p : shapes) {
    SCOPED_TRACE(p.name);
    const Bytes img = PhotoLike(p.width, p.height, p.components, seed++);
    INT status = -1;
    const Bytes jpeg = Encode(p, img, &status);
    ASSERT_EQ(status, kDctFinished);
    ASSERT_GE(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
    const Decoded d = Decode(jpeg);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.warnings, 0);
    EXPECT_EQ(d.width, p.width);
    EXPECT_EQ(d.height, p.height);
    EXPECT_EQ(d.components, p.components);
    EXPECT_TRUE(d.adobe);
    EXPECT_EQ(d.transform, p.transform);
    for (int c = 0; c < p.components; ++c) {
      EXPECT_EQ(d.h[c], p.components == 1 || p.h.empty() ? 1 : p.h[c]);
      EXPECT_EQ(d.v[c], p.components == 1 || p.v.empty() ? 1 : p.v[c]);
    }
    CheckCoefficients(img, p, d);
    // The pixels decode too, where the library can upsample (whole ratios).
    bool wholeRatios = true;
    // Ratios such as 3:2 are left out of the pixel pass; their coefficients have been checked
    // already. The loop indexes p.v by the length of p.h, so a shape that gives h must give v of
    // the same length.
    for (size_t c = 0; c < p.h.size() && p.components > 1; ++c)
      wholeRatios = wholeRatios && *std::max_element(p.h.begin(), p.h.end()) % p.h[c] == 0 &&
                    *std::max_element(p.v.begin(), p.v.end()) % p.v[c] == 0;
    if (wholeRatios) {
      const Decoded px = Decode(jpeg, true);
      EXPECT_TRUE(px.ok) << px.error;
      EXPECT_EQ(px.warnings, 0);
    }
  }
}

// Pins the stream byte by byte for the simplest image, apart from the contents of the AC table.
TEST(DctEncoder, FlatGreyBlockIsOneDcAndEndOfBlock) {
  const Params p{"flat", 8, 8, 1, {}, {}, 1.0f, 0};
  // Samples of 128 become 0 after the level shift, so every coefficient is zero.
  const Bytes img(64, 128);
  const Bytes jpeg = Encode(p, img);
  Bytes expected = {0xFF, 0xD8, 0xFF, 0xEE, 0x00, 0x0E, 'A', 'd', 'o', 'b', 'e', 0x00, 0x64, 0, 0, 0, 0, 0x00,
                    0xFF, 0xDB, 0x00, 0x43, 0x00};
  // The scale is 1, so the base values appear unchanged and already in zigzag order.
  for (int i = 0; i < 64; ++i) expected.push_back(kTable0[i]);
  const Bytes sof = {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00};
  expected.insert(expected.end(), sof.begin(), sof.end());
  // One segment carries both Huffman tables, and the final 0x10 opens the AC one. The DC counts
  // give one 2-bit code, 00 for category 3, followed by five 3-bit codes starting at 010 for
  // category 0, which is the code the tail uses.
  const Bytes dht = {0xFF, 0xC4, 0x00, 2 + 17 + 12 + 17 + 162, 0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0,
                     3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 0x10};
  expected.insert(expected.end(), dht.begin(), dht.end());
  ASSERT_GT(jpeg.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), jpeg.begin()));
  // After the AC table: SOS for one component, then category 0 (010) and
  // end of block (010), padded with ones: 0100 1011.
  const Bytes tail = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x4B, 0xFF, 0xD9};
  ASSERT_GE(jpeg.size(), tail.size());
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), jpeg.end() - static_cast<long>(tail.size())));
  // The 16 counts and 162 symbols of the AC table are covered here by their length only.
  EXPECT_EQ(jpeg.size(), expected.size() + 16 + 162 + tail.size());
}

TEST(DctEncoder, EntropyBytesFFAreStuffed) {
  // Noise at the finest quantisation gives many FF bytes.
  const Params p{"noise", 64, 64, 3, {}, {}, 0.05f, 0};
  std::mt19937 rng(4);
  Bytes img(64 * 64 * 3);
  for (BYTE& b : img) b = static_cast<BYTE>(rng());
  INT status = -1;
  const Bytes jpeg = Encode(p, img, &status);
  ASSERT_EQ(status, kDctFinished);
  size_t sos = 0;
  // Keeps the last SOS marker found, as the scan is the final part of the stream.
  for (size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) sos = i;
  ASSERT_GT(sos, 0u);
  const size_t start = sos + 2 + 8 + 2 * 2;  // marker, length 12 (3 components)
  int stuffed = 0;
  // Stops short of the closing EOI, whose FF is rightly not followed by zero. Everywhere else in
  // the scan an FF without a zero after it fails, restart markers included.
  for (size_t i = start; i + 2 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF) {
      ASSERT_EQ(jpeg[i + 1], 0x00) << i;
      ++stuffed;
    }
  EXPECT_GT(stuffed, 10);
  const Decoded d = Decode(jpeg);
  EXPECT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.warnings, 0);
}

TEST(DctEncoder, InputLengthAndRepeatedEncodes) {
  const Params p{"rgb", 20, 12, 3, {2, 1, 1}, {2, 1, 1}, 0.2f, 1};
  const Bytes img = PhotoLike(20, 12, 3, 9);
  const Bytes exact = Encode(p, img);
  Bytes longer = img;
  longer.push_back(0x42);
  // The surplus byte must change nothing in the output.
  EXPECT_EQ(Encode(p, longer), exact);

  // Short input: the stream stops after the last MCU row started, no EOI.
  CRndr_DCT enc;
  // Announces 40 rows but is given the 12 rows of img, fewer than the 16 of its first MCU row.
  ASSERT_TRUE(enc.InitDctEncoder(20, 40, 3, p.h.data(), p.v.data(), nullptr, 0.2f, 1));
  Bytes out(enc.WorstCaseSize());
  const INT n = enc.DctEncode(img.data(), static_cast<INT>(img.size()), out.data(), out.size());
  EXPECT_EQ(enc.Status(), kDctRunning);
  ASSERT_GT(n, 2);
  EXPECT_FALSE(out[static_cast<size_t>(n) - 2] == 0xFF && out[static_cast<size_t>(n) - 1] == 0xD9);

  // A second encode after a finished one writes only the end of the stream.
  CRndr_DCT again;
  ASSERT_TRUE(again.InitDctEncoder(20, 12, 3, p.h.data(), p.v.data(), nullptr, 0.2f, 1));
  Bytes first(again.WorstCaseSize());
  again.DctEncode(img.data(), static_cast<INT>(img.size()), first.data(), first.size());
  ASSERT_EQ(again.Status(), kDctFinished);
  // Eight bytes are enough only because the finished encoder must not start the image over.
  BYTE second[8] = {};
  EXPECT_EQ(again.DctEncode(img.data(), static_cast<INT>(img.size()), second, sizeof(second)), 2);
  EXPECT_EQ(second[0], 0xFF);
  EXPECT_EQ(second[1], 0xD9);
}

TEST(DctEncoder, QuantisationScale) {
  CRndr_DCT enc;
  ASSERT_TRUE(enc.InitDctEncoder(8, 8, 3, nullptr, nullptr, nullptr, 0.2f, 1));
  // Scaled values are truncated: 0.2 * 18 = 3.6 gives 3, and 0.2 * 103 = 20.6 gives 20.
  EXPECT_EQ(enc.QuantTable(0)[0], 3);
  EXPECT_EQ(enc.QuantTable(1)[63], 20);
  ASSERT_TRUE(enc.InitDctEncoder(8, 8, 3, nullptr, nullptr, nullptr, 0.05f, 1));
  for (int i = 0; i < 64; ++i) {
    // Base values under 20 would truncate to 0 at this scale, so they must be raised to 1.
    if (BaseValue(0, i) < 20) { EXPECT_EQ(enc.QuantTable(0)[i], 1) << i; }
    EXPECT_GE(enc.QuantTable(1)[i], 1);
  }
  // Values that do not fit a byte are clamped.
  ASSERT_TRUE(enc.InitDctEncoder(8, 8, 1, nullptr, nullptr, nullptr, 3.0f, 0));
  EXPECT_EQ(enc.QuantTable(0)[63], 255);
  EXPECT_EQ(enc.QuantTable(0)[0], 54);
  // The caller's base values, one pointer per position.
  BYTE bases[2][64];
  const BYTE* pointers[128];
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 64; ++i) {
      // Table 0 gets 1 to 64 and table 1 gets 101 to 164, so a mix-up of tables or positions
      // shows. Position 5 must read 6 and 106.
      bases[c][i] = static_cast<BYTE>(c * 100 + i + 1);
      pointers[64 * c + i] = &bases[c][i];
    }
  ASSERT_TRUE(enc.InitDctEncoder(8, 8, 2, nullptr, nullptr, pointers, 1.0f, 0));
  EXPECT_EQ(enc.QuantTable(0)[5], 6);
  EXPECT_EQ(enc.QuantTable(1)[5], 106);
  const Bytes img = PhotoLike(8, 8, 2, 3);
  Bytes out(enc.WorstCaseSize());
  out.resize(static_cast<size_t>(enc.DctEncode(img.data(), 128, out.data(), out.size())));
  const Decoded d = Decode(out);
  EXPECT_TRUE(d.ok) << d.error;
}

TEST(DctEncoder, RefusedShapesWriteNothing) {
  const BYTE one[4] = {1, 1, 1, 1}, zero[4] = {0, 1, 1, 1}, five[4] = {5, 1, 1, 1}, four[4] = {4, 1, 1, 1},
             three[4] = {3, 1, 1, 1};
  // Null factor pointers mean that none are given. The 4 x 3 case has 12 blocks in component 0
  // alone and 14 in the whole MCU.
  struct Case {
    const char* name;
    int w, h, n;
    const BYTE *hs, *vs;
    BYTE transform;
  } cases[] = {
      {"width 0", 0, 8, 3, nullptr, nullptr, 0},       {"height 0", 8, 0, 3, nullptr, nullptr, 0},
      {"width 65536", 65536, 8, 1, nullptr, nullptr, 0}, {"height 65536", 8, 65536, 1, nullptr, nullptr, 0},
      {"negative width", -8, 8, 1, nullptr, nullptr, 0}, {"no components", 8, 8, 0, nullptr, nullptr, 0},
      {"five components", 8, 8, 5, nullptr, nullptr, 0}, {"factor 0", 8, 8, 3, zero, one, 0},
      {"factor 5", 8, 8, 3, one, five, 0},              {"12 blocks per MCU", 8, 8, 3, four, three, 0},
      {"transform for grey", 8, 8, 1, nullptr, nullptr, 1},
  };
  const Bytes img(8 * 8 * 4, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRndr_DCT enc;
    EXPECT_FALSE(enc.InitDctEncoder(c.w, c.h, c.n, c.hs, c.vs, nullptr, 1.0f, c.transform));
    BYTE out[64] = {};
    // After a refused set-up the encoder must stay unready and write nothing, even with valid
    // input and room for output.
    EXPECT_EQ(enc.DctEncode(img.data(), static_cast<INT>(img.size()), out, sizeof(out)), 0);
    EXPECT_EQ(enc.Status(), kDctNotReady);
    EXPECT_EQ(enc.WorstCaseSize(), 0u);
    // The static size function is not told the transform, so it answers 0 for each refused shape
    // except the one refused for its transform.
    EXPECT_EQ(CRndr_DCT::WorstCaseSize(c.w, c.h, c.n, c.hs, c.vs) == 0, c.transform == 0);
  }
  // The largest sides and ten blocks per MCU are accepted.
  CRndr_DCT enc;
  // 2 * 4 + 1 + 1 = 10 blocks, the most that JPEG allows in an interleaved MCU.
  const BYTE h[3] = {2, 1, 1}, v[3] = {4, 1, 1};
  EXPECT_TRUE(enc.InitDctEncoder(65535, 1, 3, h, v, nullptr, 1.0f, 1));
  EXPECT_TRUE(enc.InitDctEncoder(1, 65535, 1, nullptr, nullptr, nullptr, 1.0f, 0));
  // One component is sampled 1 x 1 whatever factors come with it.
  EXPECT_TRUE(enc.InitDctEncoder(8, 8, 1, zero, five, nullptr, 1.0f, 0));
}

TEST(DctEncoder, FullOutputStopsWithItsStatus) {
  const Params p{"noise", 40, 24, 3, {2, 1, 1}, {2, 1, 1}, 0.2f, 1};
  std::mt19937 rng(6);
  Bytes img(40 * 24 * 3);
  for (BYTE& b : img) b = static_cast<BYTE>(rng());
  const Bytes whole = Encode(p, img);
  // The limits fall before the first byte, inside the SOI marker, among the headers, halfway, just
  // before the EOI marker and in its middle.
  for (size_t cap : {size_t{0}, size_t{1}, size_t{100}, whole.size() / 2, whole.size() - 2, whole.size() - 1}) {
    SCOPED_TRACE(cap);
    CRndr_DCT enc;
    ASSERT_TRUE(enc.InitDctEncoder(p.width, p.height, 3, p.h.data(), p.v.data(), nullptr, p.scale, 1));
    // Sixteen extra bytes with a known value reveal any write beyond cap.
    Bytes out(cap + 16, 0xEE);
    const INT n = enc.DctEncode(img.data(), static_cast<INT>(img.size()), out.data(), cap);
    EXPECT_EQ(enc.Status(), kDctOutputFull);
    EXPECT_EQ(static_cast<size_t>(n), cap);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + n, whole.begin()));
    for (size_t i = cap; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE);
  }
  INT status = -1;
  // A buffer of exactly the stream's size must count as finished, not as full.
  EXPECT_EQ(Encode(p, img, &status, whole.size()), whole);
  EXPECT_EQ(status, kDctFinished);
}

TEST(DctEncoder, WorstCaseHoldsForNoise) {
  std::mt19937 rng(12);
  for (int trial = 0; trial < 12; ++trial) {
    const int n = 1 + trial % 4;
    const Params p{"noise", 16 + trial * 3, 9 + trial, n, {}, {}, 0.05f, 0};
    Bytes img(static_cast<size_t>(p.width) * p.height * n);
    // Pure black and white noise at a fine scale gives large coefficients and therefore long
    // codes.
    for (BYTE& b : img) b = static_cast<BYTE>(rng() % 2 ? 255 : 0);
    INT status = -1;
    const Bytes jpeg = Encode(p, img, &status);
    // Encode allocates just the worst-case size, so a bound that is too small would show up here
    // as a full output.
    EXPECT_EQ(status, kDctFinished);
    EXPECT_LE(jpeg.size(), CRndr_DCT::WorstCaseSize(p.width, p.height, n, nullptr, nullptr));
  }
}

// ---- The libjpeg-based RGB encoder -------------------------------------------------

TEST(JpegEncodeRgb, CompleteJfifStreams) {
  struct Case {
    int w, h;
  } cases[] = {{1, 1}, {7, 3}, {300, 2}};
  for (const Case& c : cases) {
    const Bytes img = PhotoLike(c.w, c.h, 3, 5);
    BYTE* out = nullptr;
    const DWORD size = JpegEncodeRgb(c.w, c.h, img.data(), &out);
    ASSERT_NE(out, nullptr);
    ASSERT_GT(size, 4u);
    const Bytes stream(out, out + size);
    // The buffer comes from malloc and belongs to the caller. It is copied and freed before the
    // remaining checks, so that a failed ASSERT does not leak it.
    std::free(out);
    EXPECT_EQ(stream[size - 2], 0xFF);
    EXPECT_EQ(stream[size - 1], 0xD9);
    const Decoded d = Decode(stream, true);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_TRUE(d.jfif);
    EXPECT_EQ(d.warnings, 0);
    EXPECT_EQ(d.width, c.w);
    EXPECT_EQ(d.height, c.h);
  }
}

TEST(JpegEncodeRgb, FailuresAnswerZeroAndNoBuffer) {
  const Bytes img(3 * 70000, 9);
  // Starts as a non-null pointer, so the test sees whether the function itself clears it on
  // failure. The same is done before each later call that takes &out.
  BYTE* out = reinterpret_cast<BYTE*>(&out);
  EXPECT_EQ(JpegEncodeRgb(0, 1, img.data(), &out), 0u);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<BYTE*>(&out);
  EXPECT_EQ(JpegEncodeRgb(4, 4, nullptr, &out), 0u);
  EXPECT_EQ(out, nullptr);
  // Wider than the library takes: its error comes back as a failure.
  out = reinterpret_cast<BYTE*>(&out);
  // The input holds a full line of 70000 pixels, so the width is the only reason to fail.
  EXPECT_EQ(JpegEncodeRgb(70000, 1, img.data(), &out), 0u);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(JpegEncodeRgb(1, 1, img.data(), nullptr), 0u);
}

// Lines read one at a time give the stream of the whole image at once; a
// line the reader cannot give, and the same bad arguments, fail the stream
// with no buffer.
struct Lines {
  // Borrowed: the image has to outlive the reading.
  const Bytes* img;
  int w;
  int nFailAt;  // the line whose reading fails (-1: none)
  // Lines delivered so far, which is also the number of the next line accepted.
  int nRead = 0;
};
// Row callback for JpegEncodeRgbRows. A line that is skipped, repeated or chosen to fail returns
// false and leaves the count as it was.
bool ReadLine(void* pContext, INT nLine, BYTE* pRow) {
  Lines& l = *static_cast<Lines*>(pContext);
  if (nLine != l.nRead || nLine == l.nFailAt) return false;  // in order, first line first
  ++l.nRead;
  const size_t cb = 3 * static_cast<size_t>(l.w);
  std::memcpy(pRow, l.img->data() + cb * static_cast<size_t>(nLine), cb);
  return true;
}

TEST(JpegEncodeRgbRows, TheWholeImagesStreamFromLinesReadOneAtATime) {
  // The failures strike the first line, one in the middle and the last of 37.
  struct Case {
    int w, h, nFailAt;
  } cases[] = {{1, 1, -1}, {7, 3, -1}, {300, 37, -1}, {300, 37, 0}, {300, 37, 20}, {300, 37, 36}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " failing at " + std::to_string(c.nFailAt));
    const Bytes img = PhotoLike(c.w, c.h, 3, 11);
    BYTE* whole = nullptr;
    const DWORD cbWhole = JpegEncodeRgb(c.w, c.h, img.data(), &whole);
    ASSERT_NE(whole, nullptr);
    Lines lines{&img, c.w, c.nFailAt};
    BYTE* out = reinterpret_cast<BYTE*>(&out);
    const DWORD cb = JpegEncodeRgbRows(c.w, c.h, ReadLine, &lines, &out);
    if (c.nFailAt < 0) {
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(lines.nRead, c.h);
      EXPECT_TRUE(Bytes(out, out + cb) == Bytes(whole, whole + cbWhole));
    } else {
      EXPECT_EQ(cb, 0u);
      EXPECT_EQ(out, nullptr);
      // The lines before the failing one were each delivered once, in order.
      EXPECT_EQ(lines.nRead, c.nFailAt);
    }
    // On failure out is null, which free accepts.
    std::free(out);
    std::free(whole);
  }
  const Bytes img(3 * 4, 9);
  Lines lines{&img, 4, -1};
  BYTE* out = reinterpret_cast<BYTE*>(&out);
  EXPECT_EQ(JpegEncodeRgbRows(0, 1, ReadLine, &lines, &out), 0u);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<BYTE*>(&out);
  EXPECT_EQ(JpegEncodeRgbRows(4, 1, nullptr, &lines, &out), 0u);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<BYTE*>(&out);
  EXPECT_EQ(JpegEncodeRgbRows(70000, 1, ReadLine, &lines, &out), 0u);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(JpegEncodeRgbRows(1, 1, ReadLine, &lines, nullptr), 0u);
}

}  // namespace

namespace {

// Takes the stream made with fast paths off as the reference and requires identical bytes at each
// vector limit, for smooth and for random images.
TEST(DctEncoder, FastPathGivesThePlainStream) {
  std::mt19937 rng(31);
  const std::vector<Params> shapes = {
      {"YCbCr 4:2:0", 61, 45, 3, {2, 1, 1}, {2, 1, 1}, 0.2f, 1},
      {"RGB", 30, 20, 3, {}, {}, 0.05f, 0},
      {"YCbCr 4:4:4", 45, 26, 3, {}, {}, 0.2f, 1},
      {"YCbCr 4:2:2 and 4 x 1", 70, 19, 3, {4, 2, 1}, {1, 1, 1}, 1.0f, 1},
      {"YCbCr, luma below the largest factors", 77, 41, 3, {1, 2, 2}, {2, 1, 2}, 0.5f, 1},
      {"YCCK", 23, 17, 4, {1, 2, 1, 1}, {2, 1, 1, 2}, 1.0f, 2},
      {"grey", 50, 33, 1, {}, {}, 2.0f, 0},
      // Wide enough for many MCUs of an odd block count in a row, many
      // 64-bit words and a last, partial MCU.
      {"YCbCr 4:4:4, page-like width", 1203, 17, 3, {}, {}, 0.2f, 1},
      {"YCbCr 4:2:0, page-like width", 1203, 33, 3, {2, 1, 1}, {2, 1, 1}, 0.2f, 1},
  };
  for (const Params& p : shapes)
    for (int noisy = 0; noisy < 2; ++noisy) {
      SCOPED_TRACE(p.name);
      Bytes img = PhotoLike(p.width, p.height, p.components, 77);
      if (noisy)
        for (BYTE& b : img) b = static_cast<BYTE>(rng());
      // These switches act outside the encoder object, so the reference must be made before they
      // are turned on.
      SetFastPaths(false);
      const Bytes plain = Encode(p, img);
      SetFastPaths(true);
      // Every narrower set of instructions the processor also has, down
      // to SSE2 alone.
      for (int limit = kVectorAll; limit >= kVectorSse2; --limit) {
        SCOPED_TRACE(limit);
        SetVectorLimit(limit);
        EXPECT_EQ(Encode(p, img), plain);
      }
      // Puts the full set back, so that the next shape and later tests do not run under the SSE2
      // limit.
      SetVectorLimit(kVectorAll);
    }
}

}  // namespace
