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
  ReadRequired(spec, path, "width", 1, 30000, &item.width);
  ReadRequired(spec, path, "height", 1, 30000, &item.height);
}

} // namespace

std::unique_ptr<Item> LoadItem(const json& spec, const std::string& path, const std::string& dir) {
  CheckKeys(spec, path, {"id", "audio", "solid", "pattern"}, {"id"});
  auto item = std::make_unique<Item>();
  const Member id = RequireMember(spec, path, "id");
  item->id = ReadString(*id, id.path);
  if (item->id.empty()) throw ScenarioError(id.path, "an item id cannot be empty");
  const Member audio = FindMember(spec, path, "audio");
  const Member solid = FindMember(spec, path, "solid");
  const Member pattern = FindMember(spec, path, "pattern");
  if (int(bool(audio)) + int(bool(solid)) + int(bool(pattern)) != 1)
    throw ScenarioError(path, "an item is exactly one of \"audio\", \"solid\" or \"pattern\"");
  if (audio) {
    std::filesystem::path file(ReadString(*audio, audio.path));
    if (file.is_relative()) file = std::filesystem::path(dir) / file;
    item->kind = Item::Kind::Audio;
    item->path = file.lexically_normal().string();
    OpenAudio(*item, audio.path);
  } else if (solid) {
    CheckKeys(*solid, solid.path, {"width", "height", "color"}, {"width", "height"});
    item->kind = Item::Kind::Solid;
    ReadSize(*solid, solid.path, *item);
    ReadOptional(*solid, solid.path, "color", &item->color);
  } else {
    CheckKeys(*pattern, pattern.path, {"width", "height"}, {"width", "height"});
    item->kind = Item::Kind::Pattern;
    ReadSize(*pattern, pattern.path, *item);
  }
  return item;
}

} // namespace svhost
