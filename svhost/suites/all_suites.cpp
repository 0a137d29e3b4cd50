#include "suites.h"

namespace svhost {

void RegisterAllSuites(SuiteRegistry& registry) {
  RegisterParamUtilsSuite(registry);
}

} // namespace svhost
