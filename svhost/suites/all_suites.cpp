#include "suites.h"

namespace svhost {

void RegisterAllSuites(SuiteRegistry& registry) {
  RegisterParamUtilsSuite(registry);
  RegisterDrawbotDrawSuite(registry);
  RegisterDrawbotSupplierSuite(registry);
  RegisterDrawbotSurfaceSuite(registry);
  RegisterDrawbotPathSuite(registry);
  RegisterCustomUISuite(registry);
  RegisterHelperSuite(registry);
  RegisterAppSuitePanel(registry);
}

} // namespace svhost
