// The AEGP suites that Repeat, Clean and the expressions use, at the versions
// they are asked for, each acquired on first use for the length of one call
// and released together at its end. A suite the host cannot supply throws
// PF_Err (516), which ends the command.
#pragma once

#include "aegp_suites.h"
#include "suite_acquire.h"

namespace ripplefold {

class RigSuites {
 public:
  explicit RigSuites(SPBasicSuite* basic) : suites_(basic) {}

  const AEGP_PFInterfaceSuite1* PFInterface() {
    return suites_.Get<AEGP_PFInterfaceSuite1>(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1);
  }
  const AEGP_LayerSuite8* Layer() { return suites_.Get<AEGP_LayerSuite8>(kAEGPLayerSuite, kAEGPLayerSuiteVersion8); }
  // Version 10, for AEGP_DuplicateLayer only.
  const AEGP_LayerSuite10* Layer10() {
    return suites_.Get<AEGP_LayerSuite10>(kAEGPLayerSuite, kAEGPLayerSuiteVersion10);
  }
  const AEGP_CompSuite9* Comp() { return suites_.Get<AEGP_CompSuite9>(kAEGPCompSuite, kAEGPCompSuiteVersion9); }
  const AEGP_EffectSuite1* Effect() {
    return suites_.Get<AEGP_EffectSuite1>(kAEGPEffectSuite, kAEGPEffectSuiteVersion1);
  }
  const AEGP_StreamSuite4* Stream() {
    return suites_.Get<AEGP_StreamSuite4>(kAEGPStreamSuite, kAEGPStreamSuiteVersion4);
  }
  const AEGP_KeyframeSuite1* Keyframe() {
    return suites_.Get<AEGP_KeyframeSuite1>(kAEGPKeyframeSuite, kAEGPKeyframeSuiteVersion1);
  }
  const AEGP_ItemSuite3* Item() { return suites_.Get<AEGP_ItemSuite3>(kAEGPItemSuite, kAEGPItemSuiteVersion3); }
  const AEGP_CollectionSuite2* Collection() {
    return suites_.Get<AEGP_CollectionSuite2>(kAEGPCollectionSuite, kAEGPCollectionSuiteVersion2);
  }

  // Acquire at once every suite Repeat or Clean needs, so that an operation
  // learns of a missing one before it changes anything (and never stops
  // half-way holding a stream). Throw as each getter. The collection suite
  // is left out: without it the saved selection merely stays undisposed.
  void AcquireForRepeat() {
    PFInterface();
    Layer();
    Layer10();
    Comp();
    Effect();
    Stream();
    Keyframe();
  }
  void AcquireForClean() {
    PFInterface();
    Layer();
    Stream();
    Keyframe();
    Item();
  }

 private:
  ScopedSuites suites_;
};

} // namespace ripplefold
