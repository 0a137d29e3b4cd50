// Names that reach plug-ins as C strings of at most 31 bytes (a layer's
// own name, and an item's id as the source name of its layers): one the
// interface cannot carry whole is refused at load, naming the layer or item,
// before any plug-in sees part of it.
#include <gtest/gtest.h>

#include "scenario_run.h"

namespace {

using nlohmann::json;

json Scene(const std::string& item_id, const json& layer_name) {
  json layer = {{"source", item_id}};
  if (!layer_name.is_null()) layer["name"] = layer_name;
  return {{"items", {{{"id", item_id}, {"solid", {{"width", 8}, {"height", 8}}}}}},
          {"comps", {{{"id", "main"}, {"width", 8}, {"height", 8}, {"layers", {layer}}}}},
          {"actions", json::array()}};
}

TEST(LayerName, NamesPlugInsCannotReadWholeAreRefusedAtLoad) {
  const std::string nul("Card\0Hidden", 11);
  const std::string bytes31(31, 'n');
  const struct {
    const char* name;
    json doc;
    std::string error; // "" when the scenario loads
  } cases[] = {
      {"a layer name with a NUL byte", Scene("plate", nul),
       "comps[0].layers[0].name: a name holds a NUL byte, which would end it early where plug-ins read it"},
      {"a layer name of 32 bytes", Scene("plate", bytes31 + "x"),
       "comps[0].layers[0].name: a name of 32 bytes would be cut where plug-ins read it (at most 31)"},
      // Two bytes a character in the host's code page: 16 of them are 32 bytes.
      {"a layer name of 16 characters of two bytes",
       Scene("plate",
             "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
             "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"),
       "comps[0].layers[0].name: a name of 32 bytes would be cut"},
      {"an item id with a NUL byte", Scene(nul, nullptr), "items[0].id: a name holds a NUL byte"},
      {"an item id of 32 bytes", Scene(bytes31 + "x", nullptr), "items[0].id: a name of 32 bytes would be cut"},
      {"a layer name of 31 bytes", Scene("plate", bytes31), ""},
      {"an item id of 31 bytes", Scene(bytes31, nullptr), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = svtest::RunScenario(c.doc);
    if (c.error.empty())
      EXPECT_EQ(run.error, "");
    else
      EXPECT_NE(run.error.find(c.error), std::string::npos) << run.error;
  }
}

} // namespace
