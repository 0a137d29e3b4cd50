// The host's basic suite: every other suite is acquired through it by name
// and version, and released with the same pair.
#pragma once

#include "pf_effect.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t SPErr;
enum { kSPNoError = 0, kSPSuiteNotFoundError = 0x53214e46 /* 'S!NF' */, kSPOutOfMemoryError = -108 };

typedef A_Boolean SPBoolean;

struct SPBasicSuite {
  SPErr(SV_CALLCONV* AcquireSuite)(const char* name, int32_t version, const void** suite);
  SPErr(SV_CALLCONV* ReleaseSuite)(const char* name, int32_t version);
  SPBoolean(SV_CALLCONV* IsEqual)(const char* token1, const char* token2);
  SPErr(SV_CALLCONV* AllocateBlock)(size_t size, void** block);
  SPErr(SV_CALLCONV* FreeBlock)(void* block);
  SPErr(SV_CALLCONV* ReallocateBlock)(void* block, size_t newSize, void** newblock);
  SPErr(SV_CALLCONV* Undefined)(void);
};

#ifdef __cplusplus
} // extern "C"
#endif
