#include "item_loader.h"

#include <filesystem>

#include <sndfile.h>

#include "json_check.h"

namespace svhost {

using nlohmann::json;

namespace {

// Opens the file as sound to check it is usable; the error names the file.
void CheckAudioFile(Item& item, const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(item.path.c_str(), SFM_READ, &info);
  if (!f) throw ScenarioError(path, item.path + ": not readable as audio: " + sf_strerror(nullptr));
  sf_close(f);
  if (info.frames <= 0) throw ScenarioError(path, item.path + ": the audio has no sample frames");
  if (info.samplerate < 1000 || info.samplerate > 768000)
    throw ScenarioError(path, item.path + ": sample rate " + std::to_string(info.samplerate) + " Hz is not usable");
  item.durationSeconds = double(info.frames) / info.samplerate;
}

void ReadSize(const json& spec, const std::string& path, Item& item) {
  item.width = A_long(ReadInteger(spec.at("width"), KeyPath(path, "width"), 1, 30000));
  item.height = A_long(ReadInteger(spec.at("height"), KeyPath(path, "height"), 1, 30000));
}

} // namespace

std::unique_ptr<Item> LoadItem(const json& spec, const std::string& path, const std::string& dir) {
  CheckKeys(spec, path, {"id", "audio", "solid"}, {"id"});
  auto item = std::make_unique<Item>();
  item->id = ReadString(spec["id"], KeyPath(path, "id"));
  if (item->id.empty()) throw ScenarioError(KeyPath(path, "id"), "an item id cannot be empty");
  const int kinds = int(spec.contains("audio")) + int(spec.contains("solid"));
  if (kinds != 1) throw ScenarioError(path, "an item is exactly one of \"audio\" or \"solid\"");
  if (spec.contains("audio")) {
    const std::string p = KeyPath(path, "audio");
    std::filesystem::path file(ReadString(spec["audio"], p));
    if (file.is_relative()) file = std::filesystem::path(dir) / file;
    item->kind = Item::Kind::Audio;
    item->path = file.lexically_normal().string();
    CheckAudioFile(*item, p);
  } else {
    const std::string p = KeyPath(path, "solid");
    CheckKeys(spec["solid"], p, {"width", "height", "color"}, {"width", "height"});
    item->kind = Item::Kind::Solid;
    ReadSize(spec["solid"], p, *item);
    if (spec["solid"].contains("color")) item->color = ReadColor(spec["solid"]["color"], KeyPath(p, "color"));
  }
  return item;
}

} // namespace svhost
