/*
 * Stores layer samples as binary records appended to an unnamed temporary file and decodes them
 * back in order. Add encodes a sample with Writer and appends the bytes, and ForEach rewinds the
 * file so that Reader can decode as many records as were added. Encode and Decode must handle the
 * same fields in the same order, because the only structure a record has is its size prefixes.
 */
#include "sample_spool.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace svhost {

namespace {

// A record: the layer's name, id and time, the values (name, count,
// numbers), the matrix, the position and the opacity, in this machine's byte
// order (the file is read back by the same process only).
class Writer {
 public:
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const char*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  template <typename T>
  void Value(const T& v) {
    Bytes(&v, sizeof v);
  }
  // A string or a vector is prefixed with its length as a uint64_t, so "abc" takes 8 + 3 bytes.
  void Text(const std::string& s) {
    Value(uint64_t(s.size()));
    Bytes(s.data(), s.size());
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

class Reader {
 public:
  explicit Reader(std::FILE* file) : file_(file) {}
  void Bytes(void* data, size_t size) {
    // A short read throws rather than leaving a value half filled, and a zero size skips fread, so
    // empty strings and vectors read nothing.
    if (size != 0 && std::fread(data, 1, size, file_) != size)
      throw std::runtime_error("the samples' temporary file cannot be read back");
  }
  template <typename T>
  T Value() {
    T v{};
    Bytes(&v, sizeof v);
    return v;
  }
  std::string Text() {
    std::string s(size_t(Value<uint64_t>()), '\0');
    Bytes(s.data(), s.size());
    return s;
  }

 private:
  std::FILE* file_;
};

std::string Encode(const LayerSample& s) {
  Writer w;
  w.Text(s.layer);
  w.Value(s.id);
  w.Value(s.time);
  w.Value(uint64_t(s.values.size()));
  for (const auto& [name, v] : s.values) {
    w.Text(name);
    w.Value(uint64_t(v.size()));
    w.Bytes(v.data(), v.size() * sizeof(double));
  }
  w.Value(s.worldMatrix);
  w.Value(s.worldPosition);
  w.Value(s.opacity);
  return w.bytes();
}

LayerSample Decode(Reader& r) {
  LayerSample s;
  s.layer = r.Text();
  s.id = r.Value<A_long>();
  s.time = r.Value<double>();
  s.values.resize(size_t(r.Value<uint64_t>()));
  for (auto& [name, v] : s.values) {
    name = r.Text();
    v.resize(size_t(r.Value<uint64_t>()));
    r.Bytes(v.data(), v.size() * sizeof(double));
  }
  s.worldMatrix = r.Value<std::array<double, 16>>();
  s.worldPosition = r.Value<std::array<double, 3>>();
  s.opacity = r.Value<double>();
  return s;
}

} // namespace

SampleSpool::SampleSpool() = default;

SampleSpool::~SampleSpool() {
  if (file_) std::fclose(file_);
}

void SampleSpool::Add(const LayerSample& sample) {
  // The file is made on the first Add, so a spool that never gets a sample opens no file.
  if (!file_) {
    file_ = std::tmpfile();
    if (!file_)
      throw std::runtime_error(std::string("cannot make a temporary file for the samples: ") + std::strerror(errno));
  }
  const std::string record = Encode(sample);
  // Seeking to the end matters because ForEach rewinds and reads, which leaves the position inside
  // the file.
  if (std::fseek(file_, 0, SEEK_END) != 0 || std::fwrite(record.data(), 1, record.size(), file_) != record.size())
    throw std::runtime_error(std::string("cannot write the samples' temporary file: ") + std::strerror(errno));
  // The count only grows once the whole record is written, and ForEach relies on it to know how
  // many records to decode.
  ++count_;
}

void SampleSpool::ForEach(const std::function<void(const LayerSample&)>& visit) const {
  if (!file_) return;
  // Buffered writes are flushed before reading from the start.
  std::fflush(file_);
  std::rewind(file_);
  Reader reader(file_);
  for (size_t i = 0; i < count_; ++i) visit(Decode(reader));
}

std::vector<LayerSample> SampleSpool::All() const {
  std::vector<LayerSample> all;
  all.reserve(count_);
  ForEach([&](const LayerSample& s) { all.push_back(s); });
  return all;
}

} // namespace svhost
