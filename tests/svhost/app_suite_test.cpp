// "PF AE App Suite" 6 over the host's UI state: what the custom-UI events
// will read back (redraw requests, cursor), and functions the host does not
// offer answering an error rather than being missing.
#include <gtest/gtest.h>

#include "pf_suites.h"
#include "project_fixture.h"

namespace {

TEST(AppSuite, RecordsRedrawRequestsAndAnswersTheInterface) {
  svtest::ProjectFixture project;
  svhost::EffectInstance& fx = project.Apply(svtest::WavecrestPlugin());
  project.host.ui().background = PF_App_Color{1000, 2000, 3000};
  project.host.CallInCommand(fx, PF_Cmd_EVENT, [&](PF_InData* in, PF_OutData*, PF_ParamDef**, PF_LayerDef*) {
    const void* table = nullptr;
    in->pica_basicP->AcquireSuite(kPFAppSuite, kPFAppSuiteVersion6, &table);
    const auto& app = *static_cast<const PF_AppSuite6*>(table);
    int context = 0;
    const PF_Rect rect{1, 2, 30, 15};
    EXPECT_EQ(app.PF_InvalidateRect(&context, &rect), PF_Err_NONE);
    EXPECT_EQ(app.PF_InvalidateRect(&context, nullptr), PF_Err_NONE);
    PF_App_Color bg{};
    EXPECT_EQ(app.PF_AppGetBgColor(&bg), PF_Err_NONE);
    EXPECT_EQ(bg.green, 2000);
    EXPECT_EQ(app.PF_SetCursor(PF_Cursor_FINGER_POINTER), PF_Err_NONE);
    A_long clicks = 0;
    EXPECT_EQ(app.PF_GetClickNumber(&clicks), PF_Err_INVALID_CALLBACK);
    EXPECT_EQ(app.PF_ConvertLocalToGlobal(nullptr, nullptr), PF_Err_INVALID_CALLBACK);
    in->pica_basicP->ReleaseSuite(kPFAppSuite, kPFAppSuiteVersion6);
    return PF_Err_NONE;
  });
  const svhost::UiState& ui = project.host.ui();
  ASSERT_EQ(ui.invalidations.size(), 2u);
  ASSERT_TRUE(ui.invalidations[0].rect.has_value());
  EXPECT_EQ(ui.invalidations[0].rect->right, 30);
  EXPECT_FALSE(ui.invalidations[1].rect.has_value()); // the whole context
  EXPECT_EQ(ui.cursor, PF_Cursor_FINGER_POINTER);
}

} // namespace
