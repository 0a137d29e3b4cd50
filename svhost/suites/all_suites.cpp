/*
 * Registers each suite table with one SuiteRegistry, one suite per call; the comp suite adds both
 * of its versions itself. The four Drawbot suites and the custom UI suite are left out when
 * SVHOST_NO_MEDIA is defined.
 */
#include "suites.h"

namespace svhost {

void RegisterAllSuites(SuiteRegistry& registry) {
  RegisterParamUtilsSuite(registry);
  RegisterPFInterfaceSuite(registry);
  RegisterLayerSuite(registry);
  RegisterCompSuite(registry);
  RegisterEffectSuite(registry);
  RegisterStreamSuite(registry);
  RegisterKeyframeSuite(registry);
  RegisterAdvAppSuite(registry);
  RegisterAegpUtilitySuite(registry);
  RegisterAegpRegisterSuite(registry);
  RegisterWorldSuite(registry);
  RegisterColorParamSuite(registry);
  RegisterHandleSuite(registry);
  RegisterAppSuite(registry);
  RegisterPathSuites(registry);
#ifndef SVHOST_NO_MEDIA // drawing needs Cairo
  RegisterDrawbotDrawSuite(registry);
  RegisterDrawbotSupplierSuite(registry);
  RegisterDrawbotSurfaceSuite(registry);
  RegisterDrawbotPathSuite(registry);
  RegisterCustomUISuite(registry);
#endif
  RegisterHelperSuite(registry);
  RegisterCollectionSuite(registry);
  RegisterItemSuite(registry);
  RegisterLayerStreamSuite(registry);
  RegisterLayerKeyframeSuite(registry);
}

} // namespace svhost
