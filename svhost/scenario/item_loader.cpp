#include "item_loader.h"

#include <sys/stat.h>

#include <filesystem>

#include "audio/audio_source.h"
#include "json_check.h"
#include "render/png_file.h"
#include "stream_loader.h"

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

// Reads the picture at load, so a missing or damaged file is reported
// before any action runs.
void OpenImage(Item& item, const std::string& path, DecodedImages& images) {
  PixelImage image;
  try {
    image = images.Read(item.path);
  } catch (const PngError& e) {
    throw ScenarioError(path, e.what());
  }
  item.width = image.width;
  item.height = image.height;
  item.pixels = std::move(image.pixels);
}

// A file named relative to the scenario's folder, absolute and normalised.
std::string ItemFile(const json& name, const std::string& path, const std::string& dir) {
  std::filesystem::path file(ReadString(name, path));
  if (file.is_relative()) file = std::filesystem::path(dir) / file;
  return file.lexically_normal().string();
}

void ReadSize(const json& spec, const std::string& path, Item& item) {
  ReadRequired(spec, path, "width", 1, 30000, &item.width);
  ReadRequired(spec, path, "height", 1, 30000, &item.height);
}

} // namespace

PixelImage DecodedImages::Read(const std::string& file) {
  struct stat st;
  // A file that cannot be looked at is left to the reader, which says why.
  if (stat(file.c_str(), &st) != 0) return ReadAnyPngAsPixels(file);
  const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
  if (const auto found = byFile_.find(id); found != byFile_.end()) return found->second;
  PixelImage image = ReadAnyPngAsPixels(file);
  byFile_.emplace(id, image);
  return image;
}

std::unique_ptr<Item> LoadItem(const json& spec, const std::string& path, const std::string& dir,
                               DecodedImages& images) {
  CheckKeys(spec, path, {"id", "audio", "solid", "pattern", "image"}, {"id"});
  auto item = std::make_unique<Item>();
  const Member id = RequireMember(spec, path, "id");
  item->id = NameFromScenario(*id, id.path, false); // the name of the layers made of it
  if (item->id.empty()) throw ScenarioError(id.path, "an item id cannot be empty");
  const Member audio = FindMember(spec, path, "audio");
  const Member solid = FindMember(spec, path, "solid");
  const Member pattern = FindMember(spec, path, "pattern");
  const Member image = FindMember(spec, path, "image");
  if (int(bool(audio)) + int(bool(solid)) + int(bool(pattern)) + int(bool(image)) != 1)
    throw ScenarioError(path, "an item is exactly one of \"audio\", \"solid\", \"pattern\" or \"image\"");
  if (audio) {
    item->kind = Item::Kind::Audio;
    item->path = ItemFile(*audio, audio.path, dir);
    OpenAudio(*item, audio.path);
  } else if (image) {
    item->kind = Item::Kind::Image;
    item->path = ItemFile(*image, image.path, dir);
    OpenImage(*item, image.path, images);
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
