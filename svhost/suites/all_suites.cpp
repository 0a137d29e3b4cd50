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
  RegisterDrawbotDrawSuite(registry);
  RegisterDrawbotSupplierSuite(registry);
  RegisterDrawbotSurfaceSuite(registry);
  RegisterDrawbotPathSuite(registry);
  RegisterCustomUISuite(registry);
  RegisterHelperSuite(registry);
  RegisterAppSuitePanel(registry);
}

} // namespace svhost
