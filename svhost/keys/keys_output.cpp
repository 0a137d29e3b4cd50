#include "keys_output.h"

#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "report/project_json.h"

namespace svhost {

using nlohmann::json;

namespace {

// Numbers that read back to the same double.
std::string Num(double v) { return json(v).dump(); }

double Value(const Keyframe& k) { return k.value.empty() ? 0.0 : k.value[0]; }

} // namespace

std::string KeysJson(const KeysResult& r) {
  json ranges = json::array();
  for (const auto& rk : r.ranges) {
    ranges.push_back({{"range", rk.range},
                      {"spec", rk.spec.text},
                      {"output", {{"min", rk.minimum}, {"max", rk.maximum}}},
                      {"keyframes", KeyframesToJson(rk.keys, nullptr)}});
  }
  json doc = {{"audio", r.audio},
              {"fps", {r.fps.num, r.fps.den}},
              {"keyframesPerSecond", r.keyframesPerSecond ? json(*r.keyframesPerSecond) : json(nullptr)},
              {"workArea", {{"start", TimeToSeconds(r.workStart)}, {"end", TimeToSeconds(r.workEnd)}}},
              {"ranges", ranges}};
  return doc.dump(2) + "\n";
}

std::string KeysCsv(const KeysResult& r) {
  // Rows by keyframe time; every range has keyframes at the same times.
  std::map<double, std::vector<std::string>> rows;
  std::ostringstream out;
  out << "seconds";
  for (size_t i = 0; i < r.ranges.size(); ++i) {
    out << ",range" << r.ranges[i].range;
    for (const auto& k : r.ranges[i].keys) {
      auto& row = rows[TimeToSeconds(k.time)];
      row.resize(r.ranges.size());
      row[i] = Num(Value(k));
    }
  }
  out << "\n";
  for (const auto& [seconds, cells] : rows) {
    out << Num(seconds);
    for (const auto& cell : cells) out << "," << cell;
    out << "\n";
  }
  return out.str();
}

std::string KeysClipboard(const KeysResult& r) {
  const double fps = r.fps.PerSecond();
  std::ostringstream out;
  out << "Adobe After Effects 8.0 Keyframe Data\r\n\r\n"
      << "\tUnits Per Second\t" << Num(fps) << "\r\n"
      << "\tSource Width\t" << r.width << "\r\n"
      << "\tSource Height\t" << r.height << "\r\n"
      << "\tSource Pixel Aspect Ratio\t1\r\n"
      << "\tComp Pixel Aspect Ratio\t1\r\n";
  for (const auto& rk : r.ranges) {
    out << "\r\nEffects\tSlider Control #" << rk.range << "\tSlider #2\r\n\tFrame\t\r\n";
    for (const auto& k : rk.keys) out << "\t" << Num(TimeToSeconds(k.time) * fps) << "\t" << Num(Value(k)) << "\t\r\n";
  }
  out << "\r\n\r\nEnd of Keyframe Data\r\n";
  return out.str();
}

} // namespace svhost
