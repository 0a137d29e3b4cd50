// The examples are what a designer copies from: every effect parameter in
// them is addressed by its name, never by its index, in the effects' "params"
// and in "set" actions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

bool IsIndex(const std::string& key) {
  return !key.empty() && key.find_first_not_of("0123456789") == std::string::npos;
}

// The member `key` of `j` when it is an array or object, else an empty one.
const nlohmann::json& Member(const nlohmann::json& j, const char* key) {
  static const nlohmann::json kEmpty = nlohmann::json::array();
  if (!j.is_object()) return kEmpty;
  const auto found = j.find(key);
  return found != j.end() && found->is_structured() ? *found : kEmpty;
}

// The places in a scenario that address a parameter by index: "params" keys
// of its layers' effects ("layer/key") and "param" values of its actions
// ("action N").
std::vector<std::string> IndexedParameters(const nlohmann::json& doc) {
  std::vector<std::string> found;
  for (const auto& comp : Member(doc, "comps"))
    for (const auto& layer : Member(comp, "layers"))
      for (const auto& effect : Member(layer, "effects")) {
        const nlohmann::json& params = Member(effect, "params");
        if (!params.is_object()) continue;
        for (auto it = params.begin(); it != params.end(); ++it)
          if (IsIndex(it.key())) found.push_back(layer["name"].get<std::string>() + "/" + it.key());
      }
  const nlohmann::json& actions = Member(doc, "actions");
  for (size_t i = 0; i < actions.size(); ++i) {
    const auto param = actions[i].find("param");
    if (param != actions[i].end() && !param->is_string()) found.push_back("action " + std::to_string(i));
  }
  return found;
}

TEST(Examples, AddressEffectParametersByName) {
  // A scenario that uses indices is found: the check itself works.
  const auto indexed = nlohmann::json::parse(R"({"comps": [{"layers": [{"name": "Viz",
      "effects": [{"params": {"24": 1, "audioLayer": "Music"}}]}]}],
      "actions": [{"do": "set", "param": 16}, {"do": "set", "param": "range1Falloff"}]})");
  EXPECT_EQ(IndexedParameters(indexed), (std::vector<std::string>{"Viz/24", "action 0"}));

  int scenarios = 0;
  for (const auto& entry : fs::recursive_directory_iterator(svtest::ExamplesDir())) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().string());
    nlohmann::json doc;
    std::ifstream(entry.path()) >> doc;
    EXPECT_EQ(IndexedParameters(doc), std::vector<std::string>{});
    ++scenarios;
  }
  EXPECT_GE(scenarios, 10);
}

} // namespace
