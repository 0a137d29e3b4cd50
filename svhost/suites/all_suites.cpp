#include "suites.h"

namespace svhost {

void RegisterAllSuites(SuiteRegistry& registry) {
  RegisterParamUtilsSuite(registry);
  RegisterWorldSuite(registry);
  RegisterColorParamSuite(registry);
  RegisterHandleSuite(registry);
  RegisterAppSuite(registry);
  RegisterPathSuites(registry);
}

} // namespace svhost
