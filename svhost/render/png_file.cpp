#include "png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "output/output_file.h"
#include "pixel_limit.h"

namespace svhost {

namespace {

// libpng reports errors by longjmp to the last setjmp of its struct. Each
// step that can fail therefore runs in a member function that arms setjmp
// first and holds no object with a destructor; the structs themselves are
// released by the owner's destructor.
struct PngMessage {
  char text[200] = "";
};

void OnError(png_structp png, png_const_charp message) {
  auto* out = static_cast<PngMessage*>(png_get_error_ptr(png));
  std::snprintf(out->text, sizeof out->text, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

class Encoder {
 public:
  explicit Encoder(std::string* out) : out_(out) {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message_, OnError, OnWarning);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~Encoder() { png_destroy_write_struct(&png_, &info_); }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // Encodes rows of width * 4 RGBA bytes; false on failure (see Message()).
  bool Encode(A_long width, A_long height, png_bytepp rows) {
    if (!png_ || !info_) return Fail("out of memory");
    if (setjmp(png_jmpbuf(png_))) return false;
    png_set_write_fn(png_, out_, Append, nullptr);
    png_set_IHDR(png_, info_, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png_, info_);
    png_write_image(png_, rows);
    png_write_end(png_, info_);
    return true;
  }
  const char* Message() const { return message_.text; }

 private:
  static void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    try {
      out->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::exception&) {
      png_error(png, "out of memory");
    }
  }
  bool Fail(const char* text) {
    std::snprintf(message_.text, sizeof message_.text, "%s", text);
    return false;
  }

  std::string* out_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  PngMessage message_;
};

// Reads a PNG from a stream as libpng asks for its bytes, so that no copy of
// the whole file is ever held: the signature is checked from the first eight
// bytes before anything else is read.
class Decoder {
 public:
  explicit Decoder(std::istream& in) : in_(in) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message_, OnError, OnWarning);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~Decoder() { png_destroy_read_struct(&png_, &info_, nullptr); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Reads the header; false on failure. `convert` asks libpng to turn any
  // colour type, depth and interlace into 8-bit RGBA rows; otherwise an image
  // that is not already 8-bit RGBA without interlace is refused.
  bool ReadHeader(bool convert, A_long* width, A_long* height) {
    if (!png_ || !info_) return Fail("out of memory");
    png_byte signature[8] = {};
    in_.read(reinterpret_cast<char*>(signature), sizeof signature);
    if (in_.gcount() != sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0)
      return Fail("not a PNG file");
    if (setjmp(png_jmpbuf(png_))) return false;
    png_set_read_fn(png_, this, Take);
    png_set_sig_bytes(png_, sizeof signature);
    png_read_info(png_, info_);
    if (convert) {
      png_set_expand(png_); // palette and low-depth grey to 8 bits, a transparent colour to alpha
      png_set_strip_16(png_);
      png_set_gray_to_rgb(png_);
      png_set_add_alpha(png_, 0xff, PNG_FILLER_AFTER); // opaque where the file has no alpha
      png_set_interlace_handling(png_);
      png_read_update_info(png_, info_);
    } else if (png_get_bit_depth(png_, info_) != 8 || png_get_color_type(png_, info_) != PNG_COLOR_TYPE_RGB_ALPHA ||
               png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE) {
      return Fail("not an 8-bit RGBA PNG without interlace");
    }
    *width = A_long(png_get_image_width(png_, info_));
    *height = A_long(png_get_image_height(png_, info_));
    return true;
  }

  bool ReadRows(png_bytepp rows) {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_read_image(png_, rows);
    png_read_end(png_, nullptr);
    return true;
  }
  const char* Message() const { return message_.text; }

 private:
  static void Take(png_structp png, png_bytep data, png_size_t length) {
    auto* self = static_cast<Decoder*>(png_get_io_ptr(png));
    self->in_.read(reinterpret_cast<char*>(data), std::streamsize(length));
    if (size_t(self->in_.gcount()) != length) png_error(png, "the file ends early");
  }
  bool Fail(const char* text) {
    std::snprintf(message_.text, sizeof message_.text, "%s", text);
    return false;
  }

  std::istream& in_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  PngMessage message_;
};

// libpng takes rows as non-const pointers for writing too; without
// transforms it only reads them.
std::vector<png_bytep> RowPointers(const RgbaImage& image) {
  std::vector<png_bytep> rows(size_t(image.height));
  uint8_t* first = const_cast<uint8_t*>(image.rgba.data());
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = first + y * size_t(image.width) * 4;
  return rows;
}

} // namespace

RgbaImage WorldToRgba(const PF_EffectWorld& world) {
  RgbaImage image;
  image.width = world.width;
  image.height = world.height;
  image.rgba.resize(size_t(world.width) * size_t(world.height) * 4);
  uint8_t* out = image.rgba.data();
  for (A_long y = 0; y < world.height; ++y) {
    const auto* row = reinterpret_cast<const PF_Pixel*>(reinterpret_cast<const char*>(world.data) +
                                                        size_t(y) * size_t(world.rowbytes));
    for (A_long x = 0; x < world.width; ++x, out += 4) {
      out[0] = row[x].red;
      out[1] = row[x].green;
      out[2] = row[x].blue;
      out[3] = row[x].alpha;
    }
  }
  return image;
}

std::string EncodePng(const RgbaImage& image) {
  std::vector<png_bytep> rows = RowPointers(image);
  std::string out;
  Encoder encoder(&out);
  if (!encoder.Encode(image.width, image.height, rows.data()))
    throw PngError(std::string("cannot encode PNG: ") + encoder.Message());
  return out;
}

void WritePng(const PF_EffectWorld& world, const std::string& path) {
  WriteOutputFile(path, EncodePng(WorldToRgba(world)));
}

namespace {

// Opens a PNG to read, its header read and checked: only a regular file is
// read (a FIFO or a device would block or never end), and the image's size
// is checked before any row is allocated (a small file may declare a huge
// image).
void OpenPng(const std::string& path, bool convert, std::ifstream& in, std::unique_ptr<Decoder>& decoder, A_long* width,
             A_long* height) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec == std::errc::too_many_symbolic_link_levels)
    throw PngError(path + ": is a loop of symbolic links, not a file");
  if (!std::filesystem::exists(status)) throw PngError(path + ": does not exist");
  if (!std::filesystem::is_regular_file(status))
    throw PngError(path + ": is not a regular file (a folder, device, FIFO or socket)");
  in.open(path, std::ios::binary);
  if (!in) throw PngError(path + ": cannot open");
  decoder = std::make_unique<Decoder>(in);
  if (!decoder->ReadHeader(convert, width, height)) throw PngError(path + ": " + decoder->Message());
  const std::string too_large = ImageSizeProblem(*width, *height);
  if (!too_large.empty()) throw PngError(path + ": " + too_large);
}

// Reads the rows of an image of `width` x `height` into `first` (4 bytes a
// pixel, rows packed).
void ReadRowsInto(const std::string& path, Decoder& decoder, A_long width, A_long height, uint8_t* first) {
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = first + y * size_t(width) * 4;
  if (!decoder.ReadRows(rows.data())) throw PngError(path + ": " + decoder.Message());
}

RgbaImage Decode(const std::string& path, bool convert) {
  std::ifstream in;
  std::unique_ptr<Decoder> decoder;
  RgbaImage image;
  OpenPng(path, convert, in, decoder, &image.width, &image.height);
  image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
  ReadRowsInto(path, *decoder, image.width, image.height, image.rgba.data());
  return image;
}

} // namespace

RgbaImage ReadPng(const std::string& path) { return Decode(path, false); }

RgbaImage ReadAnyPng(const std::string& path) { return Decode(path, true); }

PixelImage ReadAnyPngAsPixels(const std::string& path) {
  static_assert(sizeof(PF_Pixel) == 4, "a pixel is four bytes: alpha, red, green, blue");
  std::ifstream in;
  std::unique_ptr<Decoder> decoder;
  PixelImage image;
  OpenPng(path, true, in, decoder, &image.width, &image.height);
  auto pixels = std::make_shared<std::vector<PF_Pixel>>(size_t(image.width) * size_t(image.height));
  uint8_t* bytes = reinterpret_cast<uint8_t*>(pixels->data());
  ReadRowsInto(path, *decoder, image.width, image.height, bytes);
  // RGBA to the worlds' ARGB, in place.
  for (PF_Pixel& p : *pixels) {
    const uint8_t* rgba = reinterpret_cast<const uint8_t*>(&p);
    p = PF_Pixel{rgba[3], rgba[0], rgba[1], rgba[2]};
  }
  image.pixels = std::move(pixels);
  return image;
}

} // namespace svhost
