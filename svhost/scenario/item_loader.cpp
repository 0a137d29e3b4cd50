#include "item_loader.h"

#include <filesystem>

#include "audio/audio_source.h"
#include "json_check.h"

namespace svhost {

using nlohmann::json;

namespace {

// Opens the source at load, so a bad file is reported before any action runs.
void OpenAudio(Item& item, const std::string& path) {
  try {
    item.audio = AudioSource::Open(item.path);
  } catch (const AudioError& e) {
    throw ScenarioError(path, e.what());
  }
  item.durationSeconds = item.audio->DurationSeconds();
}

void ReadSize(const json& spec, const std::string& path, Item& item) {
  item.width = A_long(ReadInteger(spec.at("width"), KeyPath(path, "width"), 1, 30000));
  item.height = A_long(ReadInteger(spec.at("height"), KeyPath(path, "height"), 1, 30000));
}

} // namespace

std::unique_ptr<Item> LoadItem(const json& spec, const std::string& path, const std::string& dir) {
  CheckKeys(spec, path, {"id", "audio", "solid", "pattern"}, {"id"});
  auto item = std::make_unique<Item>();
  item->id = ReadString(spec["id"], KeyPath(path, "id"));
  if (item->id.empty()) throw ScenarioError(KeyPath(path, "id"), "an item id cannot be empty");
  const int kinds = int(spec.contains("audio")) + int(spec.contains("solid")) + int(spec.contains("pattern"));
  if (kinds != 1) throw ScenarioError(path, "an item is exactly one of \"audio\", \"solid\" or \"pattern\"");
  if (spec.contains("audio")) {
    const std::string p = KeyPath(path, "audio");
    std::filesystem::path file(ReadString(spec["audio"], p));
    if (file.is_relative()) file = std::filesystem::path(dir) / file;
    item->kind = Item::Kind::Audio;
    item->path = file.lexically_normal().string();
    OpenAudio(*item, p);
  } else if (spec.contains("solid")) {
    const std::string p = KeyPath(path, "solid");
    CheckKeys(spec["solid"], p, {"width", "height", "color"}, {"width", "height"});
    item->kind = Item::Kind::Solid;
    ReadSize(spec["solid"], p, *item);
    if (spec["solid"].contains("color")) item->color = ReadColor(spec["solid"]["color"], KeyPath(p, "color"));
  } else {
    const std::string p = KeyPath(path, "pattern");
    CheckKeys(spec["pattern"], p, {"width", "height"}, {"width", "height"});
    item->kind = Item::Kind::Pattern;
    ReadSize(spec["pattern"], p, *item);
  }
  return item;
}

} // namespace svhost
