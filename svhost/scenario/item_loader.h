// Items of a scenario: audio footage (checked at load), solids, and test
// patterns ({"pattern": {"width": w, "height": h}}, a test card that changes
// with time).
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "project/model.h"
#include "render/png_file.h"

namespace svhost {

// The pictures a scenario's image items have read, by file: items naming
// one file (under any spelling, through links or hard links) share one
// decoded copy, so memory follows the files, not how often they are named.
class DecodedImages {
 public:
  // The file's pixels, decoded on its first request. Throws PngError.
  PixelImage Read(const std::string& file);

 private:
  std::map<std::pair<dev_t, ino_t>, PixelImage> byFile_;
};

// Reads one item; relative files are found from `dir`, images through
// `images`. Throws ScenarioError.
std::unique_ptr<Item> LoadItem(const nlohmann::json& spec, const std::string& path, const std::string& dir,
                               DecodedImages& images);

} // namespace svhost
