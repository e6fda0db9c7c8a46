// GIF through giflib: the first picture of the file on its logical screen,
// as 8 bits with the picture's (else the file's) colour table; the graphic
// control extension's transparent index becomes the image's.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "image/codecs.h"

namespace zv::image {

namespace {

struct Source {
  const uint8_t* data;
  size_t size;
  size_t at;
};

int ReadBytes(GifFileType* gif, GifByteType* buffer, int length) {
  auto* s = static_cast<Source*>(gif->UserData);
  if (length <= 0) return 0;
  const size_t n = std::min(static_cast<size_t>(length), s->size - s->at);
  std::memcpy(buffer, s->data + s->at, n);
  s->at += n;
  return static_cast<int>(n);
}

struct Closer {
  GifFileType* gif;
  ~Closer() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
};

bool Fail(Decoded* out, const char* why) {
  out->error = why;
  out->bits.clear();
  out->palette.clear();
  return false;
}

}  // namespace

bool DecodeGif(const uint8_t* data, size_t size, Decoded* out) {
  if (!data || size < 13) return Fail(out, "GIF data too short");
  Source source{data, size, 0};
  int error = 0;
  Closer file{DGifOpen(&source, ReadBytes, &error)};
  GifFileType* gif = file.gif;
  if (!gif) return Fail(out, "not a GIF file");
  const uint32_t sw = gif->SWidth > 0 ? static_cast<uint32_t>(gif->SWidth) : 0;
  const uint32_t sh = gif->SHeight > 0 ? static_cast<uint32_t>(gif->SHeight) : 0;
  if (!SizeAllowed(sw, sh, 2)) return Fail(out, "GIF screen size refused");
  int transparent = -1;
  while (true) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) != GIF_OK) return Fail(out, "GIF records cut short");
    if (type == TERMINATE_RECORD_TYPE) return Fail(out, "GIF without a picture");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) != GIF_OK) return Fail(out, "GIF extension cut short");
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) transparent = (ext[1] & 1) ? ext[4] : -1;
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) != GIF_OK) return Fail(out, "GIF extension cut short");
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) != GIF_OK) return Fail(out, "GIF picture header cut short");
    const GifImageDesc& d = gif->Image;
    if (d.Width <= 0 || d.Height <= 0) return Fail(out, "GIF picture without pixels");
    const uint32_t fw = static_cast<uint32_t>(d.Width), fh = static_cast<uint32_t>(d.Height);
    if (!SizeAllowed(fw, fh, 2)) return Fail(out, "GIF picture too large");
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0) return Fail(out, "GIF without colours");
    std::vector<uint8_t> frame(static_cast<size_t>(fw) * fh);
    if (d.Interlace) {
      static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (uint64_t y = kStart[pass]; y < fh; y += kStep[pass])
          if (DGifGetLine(gif, frame.data() + y * fw, static_cast<int>(fw)) != GIF_OK)
            return Fail(out, "GIF pixels cut short");
    } else {
      for (uint64_t y = 0; y < fh; ++y)
        if (DGifGetLine(gif, frame.data() + y * fw, static_cast<int>(fw)) != GIF_OK)
          return Fail(out, "GIF pixels cut short");
    }
    out->palette.assign(256, RGBQUAD{0, 0, 0, 0});
    const int colours = std::min(map->ColorCount, 256);
    for (int i = 0; i < colours; ++i)
      out->palette[i] = RGBQUAD{map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red, 0};
    // The screen outside the picture: transparent when the picture has a
    // transparent index, else the background colour.
    const uint8_t fill = static_cast<uint8_t>(transparent >= 0 ? transparent : gif->SBackGroundColor);
    const size_t stride = static_cast<size_t>(DibBytes(sw, 1, 8));
    out->width = sw;
    out->height = sh;
    out->bpp = 8;
    out->bits.assign(stride * sh, fill);
    for (uint32_t y = 0; y < fh; ++y) {
      const uint64_t sy = static_cast<uint64_t>(d.Top) + y;
      if (d.Top < 0 || sy >= sh) break;
      uint8_t* row = out->bits.data() + (sh - 1 - sy) * stride;
      for (uint32_t x = 0; x < fw; ++x) {
        const uint64_t sx = static_cast<uint64_t>(d.Left) + x;
        if (d.Left < 0 || sx >= sw) break;
        row[sx] = frame[static_cast<size_t>(y) * fw + x];
      }
    }
    out->transIndex = transparent;
    return true;
  }
}

}  // namespace zv::image
