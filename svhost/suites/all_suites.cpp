#include "suites.h"

namespace svhost {

void RegisterAllSuites(SuiteRegistry& registry) {
  RegisterParamUtilsSuite(registry);
  RegisterWorldSuite(registry);
}

} // namespace svhost
