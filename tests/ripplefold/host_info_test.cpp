// What `svhost info --json` reports for Ripplefold: its PiPL, global setup
// under the compositing host ('FXTC') and under the one it refuses ('PrMr'),
// and every parameter as the host recorded it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

#include "expected_params.h"
#include "plugin/plugin.h"
#include "run_process.h"
#include "test_paths.h"

using nlohmann::json;

namespace {

// Runs svhost as a child process for the given host id, expects exit code 0 and parses its
// standard output as JSON; output that is not JSON makes json::parse throw, which fails the
// calling test.
json Info(const std::string& host_id) {
  const svtest::ProcessResult r =
      svtest::RunProcess({svtest::SvhostExe(), "info", svtest::RipplefoldPlugin(), "--json", "--host-id", host_id});
  EXPECT_EQ(r.exitCode, 0);
  return json::parse(r.out);
}

// A number the host wrote must read back as exactly the single-precision
// value the effect declared.
void ExpectSingle(const json& info, const char* key, float expected) {
  ASSERT_TRUE(info.contains(key)) << key;
  ASSERT_TRUE(info[key].is_number_float()) << key << " is written as " << info[key].dump();
  // Comparing with the float widened to double checks the value. The round trip through float then
  // checks that the host wrote no digits beyond single precision, so something like -0.1 printed
  // as a double would fail.
  const double read = info[key].get<double>();
  EXPECT_EQ(read, static_cast<double>(expected)) << key;
  EXPECT_EQ(static_cast<double>(static_cast<float>(read)), read) << key << " is not a single-precision value";
}

} // namespace

// The PiPL is expected to be identical under both host ids; only the global-setup result and the
// messages differ between the cases.
TEST(RipplefoldInfo, PiplAndGlobalSetupPerHost) {
  const json pipl = {{"kind", "eFKT"},
                     {"name", "Ripplefold"},
                     {"category", "Solvane"},
                     {"matchName", "sv Ripplefold"},
                     {"entryPoint", "EntryPointFunc"},
                     {"specVersion", {2, 0}},
                     {"buildVersion", {13, 0}},
                     {"version", 560640},
                     {"info", 0},
                     {"outFlags", 0x04008001},
                     {"aeFlags", 0}}; // no outFlags2: the PiPL has none
  // paramsSetUp says whether a "params" key should appear at all, since a refused global setup
  // stops before any parameter is declared.
  struct Case {
    const char* hostId;
    json globalSetup;
    json messages;
    bool paramsSetUp;
  } cases[] = {
      {"FXTC", {{"result", 0}, {"outFlags", 0x04008001}, {"version", 560640}}, json::array(), true},
      // Refused before anything is declared: flags and version stay as the host passed them.
      {"PrMr",
       {{"result", 517}, {"outFlags", 0}, {"version", 0}},
       {"sv Ripplefold (GLOBAL_SETUP) returned error 517"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hostId);
    const json info = Info(c.hostId);
    EXPECT_EQ(info["pipl"], pipl);
    EXPECT_EQ(info["globalSetup"], c.globalSetup);
    EXPECT_EQ(info["messages"], c.messages);
    EXPECT_EQ(info.contains("params"), c.paramsSetUp);
    // rfind with position 0 only matches at the start, so this checks that the about text begins
    // with this prefix, carriage return included.
    EXPECT_EQ(info["about"].get<std::string>().rfind("3Dediv, v1.1.1\r", 0), 0u);
  }
}

TEST(RipplefoldInfo, EveryParameterAsTheHostRecordedIt) {
  const json info = Info("FXTC");
  // 24 is the 23 expected rows plus the input layer, which has no row.
  EXPECT_EQ(info["numParams"], 24);
  EXPECT_EQ(info["paramsSetup"]["result"], 0);
  EXPECT_EQ(info["customUI"], json({{"events", 1}})); // effect panel only, no sizes
  const json& params = info["params"];
  ASSERT_EQ(params.size(), rftest::kExpectedParamCount);
  for (size_t row = 0; row < rftest::kExpectedParamCount; ++row) {
    const rftest::ExpectedParam& e = rftest::kExpectedParams[row];
    const json& p = params[row];
    SCOPED_TRACE("parameter " + std::to_string(e.index));
    EXPECT_EQ(p["index"], e.index);
    EXPECT_EQ(p["id"], e.index);
    EXPECT_EQ(p["type"], svhost::ParamTypeName(e.type));
    EXPECT_EQ(p["nameHex"], e.labelHex);
    // Hex labels take two characters per byte, e.g. the 9-byte label "c0fdd7d32020202020" is 18
    // characters, so a dropped or extra padding space shows here.
    EXPECT_EQ(p["nameHex"].get<std::string>().size(), 2 * e.labelBytes);
    EXPECT_EQ(p["flags"], e.flags);
    // The no-data command row is the only one expected to carry UI flags and a 300 x 15 size;
    // every other row must report zeros.
    const bool command_row = e.type == rftest::kNoData;
    EXPECT_EQ(p["uiFlags"], command_row ? rftest::kCommandRowUiFlags : 0);
    EXPECT_EQ(p["uiWidth"], command_row ? rftest::kCommandRowWidth : 0);
    EXPECT_EQ(p["uiHeight"], command_row ? rftest::kCommandRowHeight : 0);
    if (e.type == rftest::kFloat) {
      ExpectSingle(p, "validMin", e.limits.validMin);
      ExpectSingle(p, "validMax", e.limits.validMax);
      ExpectSingle(p, "sliderMin", e.limits.sliderMin);
      ExpectSingle(p, "sliderMax", e.limits.sliderMax);
      ExpectSingle(p, "default", e.limits.dephault);
      // No value has been changed yet, so each slider's current value must equal its declared
      // default.
      ExpectSingle(p, "value", e.limits.dephault);
      EXPECT_EQ(p["precision"], e.limits.precision);
      EXPECT_EQ(p["displayFlags"], 0);
    } else if (e.type == rftest::kCheckbox) {
      EXPECT_EQ(p["value"], rftest::kCheckboxDefault);
      EXPECT_EQ(p["default"], rftest::kCheckboxDefault);
      EXPECT_EQ(p["textHex"], rftest::kCheckboxTextHex);
    } else {
      EXPECT_TRUE(p["value"].is_null());
      EXPECT_TRUE(p["default"].is_null());
    }
  }
}
