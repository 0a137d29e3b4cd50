#include "item_loader.h"

#include <filesystem>

#include "audio/audio_source.h"
#include "json_check.h"
#include "render/png_file.h"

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

// Reads the picture at load, converted to 8-bit RGBA, so a missing or
// damaged file is reported before any action runs.
void OpenImage(Item& item, const std::string& path) {
  RgbaImage image;
  try {
    image = ReadAnyPng(item.path);
  } catch (const PngError& e) {
    throw ScenarioError(path, e.what());
  }
  item.width = image.width;
  item.height = image.height;
  auto pixels = std::make_shared<std::vector<PF_Pixel>>(size_t(image.width) * size_t(image.height));
  const uint8_t* in = image.rgba.data();
  for (PF_Pixel& p : *pixels) {
    p = PF_Pixel{in[3], in[0], in[1], in[2]};
    in += 4;
  }
  item.pixels = std::move(pixels);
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

std::unique_ptr<Item> LoadItem(const json& spec, const std::string& path, const std::string& dir) {
  CheckKeys(spec, path, {"id", "audio", "solid", "pattern", "image"}, {"id"});
  auto item = std::make_unique<Item>();
  const Member id = RequireMember(spec, path, "id");
  item->id = ReadString(*id, id.path);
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
    OpenImage(*item, image.path);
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
