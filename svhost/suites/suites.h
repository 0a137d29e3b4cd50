// The suites svhost offers. Each file of this folder implements one suite (or
// a family) over the project model and registers its tables here.
#pragma once

#include "host/suite_registry.h"

namespace svhost {

void RegisterParamUtilsSuite(SuiteRegistry& registry);
void RegisterPFInterfaceSuite(SuiteRegistry& registry);
void RegisterLayerSuite(SuiteRegistry& registry);
void RegisterCompSuite(SuiteRegistry& registry);
void RegisterEffectSuite(SuiteRegistry& registry);
void RegisterStreamSuite(SuiteRegistry& registry);
void RegisterKeyframeSuite(SuiteRegistry& registry);
void RegisterAdvAppSuite(SuiteRegistry& registry);
void RegisterAegpUtilitySuite(SuiteRegistry& registry);
void RegisterAegpRegisterSuite(SuiteRegistry& registry);
void RegisterWorldSuite(SuiteRegistry& registry);
void RegisterColorParamSuite(SuiteRegistry& registry);
void RegisterHandleSuite(SuiteRegistry& registry);
void RegisterAppSuite(SuiteRegistry& registry);
void RegisterPathSuites(SuiteRegistry& registry);
void RegisterDrawbotDrawSuite(SuiteRegistry& registry);
void RegisterDrawbotSupplierSuite(SuiteRegistry& registry);
void RegisterDrawbotSurfaceSuite(SuiteRegistry& registry);
void RegisterDrawbotPathSuite(SuiteRegistry& registry);
void RegisterCustomUISuite(SuiteRegistry& registry);
void RegisterHelperSuite(SuiteRegistry& registry);
void RegisterCollectionSuite(SuiteRegistry& registry);
void RegisterItemSuite(SuiteRegistry& registry);
void RegisterLayerStreamSuite(SuiteRegistry& registry);
void RegisterLayerKeyframeSuite(SuiteRegistry& registry);

// Registers every suite the host offers.
void RegisterAllSuites(SuiteRegistry& registry);

} // namespace svhost
