#include "strict_json.h"

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace svhost {

using nlohmann::json;

namespace {

// Builds the document through the library's own DOM builder and watches the
// structure on the way: the open objects' keys and arrays' positions.
class StrictSax {
 public:
  explicit StrictSax(json& doc) : dom_(doc, true) {}

  bool null() { return Value() && dom_.null(); }
  bool boolean(bool v) { return Value() && dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return Value() && dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return Value() && dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) { return Value() && dom_.number_float(v, s); }
  bool string(json::string_t& v) { return Value() && dom_.string(v); }
  bool binary(json::binary_t& v) { return Value() && dom_.binary(v); }

  bool start_object(std::size_t n) {
    Open(true);
    return dom_.start_object(n);
  }
  bool key(json::string_t& k) {
    Level& top = levels_.back();
    if (!top.keys.insert(k).second)
      throw std::runtime_error(Path(levels_.size() - 1, k) + ": the key appears twice in one object");
    top.key = k;
    return dom_.key(k);
  }
  bool end_object() {
    levels_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t n) {
    Open(false);
    return dom_.start_array(n);
  }
  bool end_array() {
    levels_.pop_back();
    return dom_.end_array();
  }
  // Malformed text (or a number too large for a double) is reported with
  // the key path of the value being read.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    std::string where;
    if (!levels_.empty()) {
      const Level& top = levels_.back();
      where = top.object ? Path(levels_.size(), "")
                         : Path(levels_.size() - 1, "") + "[" + std::to_string(top.index + 1) + "]";
    }
    throw std::runtime_error("not valid JSON" + (where.empty() ? std::string() : " at " + where) + ": " + e.what());
  }

 private:
  struct Level {
    bool object;
    std::set<std::string> keys;
    std::string key;
    long long index = -1;
  };

  // A value (or an object or array) starts: it is the next element of an
  // open array.
  bool Value() {
    if (!levels_.empty() && !levels_.back().object) ++levels_.back().index;
    return true;
  }
  void Open(bool object) {
    Value();
    if (int(levels_.size()) >= kMaxJsonDepth) {
      const std::string where = Path(levels_.size(), "");
      throw std::runtime_error((where.empty() ? std::string("the document") : where) + ": nested more than " +
                               std::to_string(kMaxJsonDepth) + " levels deep");
    }
    levels_.push_back(Level{object, {}, "", -1});
  }
  // The key path of the first `depth` levels (an object's level adds its
  // current key, an array's its current position), then `last` as a key.
  std::string Path(size_t depth, const std::string& last) const {
    std::string path;
    for (size_t i = 0; i < depth; ++i) {
      if (levels_[i].object)
        path += (path.empty() ? "" : ".") + levels_[i].key;
      else
        path += "[" + std::to_string(levels_[i].index) + "]";
    }
    if (!last.empty()) path += (path.empty() ? "" : ".") + last;
    return path;
  }

  nlohmann::detail::json_sax_dom_parser<json> dom_;
  std::vector<Level> levels_;
};

} // namespace

json ParseStrictJson(std::istream& in) {
  json doc;
  StrictSax sax(doc);
  json::sax_parse(in, &sax);
  return doc;
}

} // namespace svhost
