// PluginHost_AE_Impl: the host-services interface over the compositing
// host's records for one call of the entry point. It borrows the host's
// in_data, out_data, parameters and output, and owns only the World and
// ColorParam suites it acquires on hosts of version 12.12 and later.
// It also reads mask paths (PluginPath_API).
#pragma once

#include "pf_suites.h"
#include "plugin_host_api.h"
#include "plugin_path_api.h"

#include <cstdint>

// These expand each SV_PLUGIN_HOST_MATHS entry into a float and a double override of the same
// name. The fn argument is unused in declarations, and both macros are undefined at the end of the
// file.
#define SV_HOST_IMPL_UNARY(Name, fn) \
  float Name(float x) override;      \
  double Name(double x) override;
#define SV_HOST_IMPL_BINARY(Name, fn)    \
  float Name(float a, float b) override; \
  double Name(double a, double b) override;

// One object serves both interfaces, which lets pathApi start as this, so path calls need no
// second object.
class PluginHost_AE_Impl : public PluginHost_API, public PluginPath_API {
 public:
  // All four pointers are borrowed and must stay valid for the object's life. On new hosts the
  // constructor also acquires the World and ColorParam suites.
  PluginHost_AE_Impl(PF_InData* inData, PF_OutData* outData, PF_ParamDef** params, PF_EffectWorld* output);
  ~PluginHost_AE_Impl();
  // Copying is deleted because a copy would hold the same suite pointers and release each suite
  // again in its destructor.
  PluginHost_AE_Impl(const PluginHost_AE_Impl&) = delete;
  PluginHost_AE_Impl& operator=(const PluginHost_AE_Impl&) = delete;

  // ---- PluginHost_API
  int32_t GetOutputWidth() override;
  int32_t GetOutputHeight() override;
  int32_t GetOutputOriginX() override;
  int32_t GetOutputOriginY() override;
  PF_Err ClearOutput() override;
  PF_Err ClearRasterRect(PluginRaster_API* raster, const PluginRect* rect) override;
  PF_Err ClearRaster(PluginRaster_API* raster) override;
  PF_Err CopyInputToOutput() override;
  PF_Err CopyRasterRect(PluginRaster_API* source, PluginRaster_API* destination, const PluginRect* sourceRect,
                        const PluginRect* destinationRect) override;
  PF_Err CopyRaster(PluginRaster_API* source, PluginRaster_API* destination) override;
  PluginRaster_API* NewParamRaster(int32_t index) override;
  PluginRaster_API* NewOutputRaster() override;
  PluginRaster_API* NewRasterFromHandle(PluginRasterHandle* record) override;
  PluginRaster_API* NewRaster(int32_t width, int32_t height, int32_t kind, int32_t* err, int32_t flags) override;
  int32_t DisposeRasterWorld(PluginRaster_API* raster) override;
  bool IsHighQuality() override;
  double GetDownsampleX() override;
  double GetDownsampleY() override;
  double GetPixelAspectRatio() override;
  // Returns this object, so code holding a PluginHost_API can reach the public fields below
  // without a cast.
  PluginHost_AE_Impl* GetAEImpl() override;
  int32_t ReservedA() override;
  int32_t ReservedB() override;
  int32_t ReservedC() override;
  int32_t ReservedD() override;
  int32_t ReservedE() override;
  int32_t ReservedF() override;
  int32_t ReservedG() override;
  int32_t ReservedH() override;
  void DescribeParamRaster(int32_t index, PluginRasterInfo* info) override;
  void DescribeOutputRaster(PluginRasterInfo* info) override;
  void DescribeRaster(PluginRaster_API* raster, PluginRasterInfo* info) override;
  // Both unary slots use one macro here. The base declares float-first and double-first variants,
  // but an override matches by signature, so the declaration order here does not affect it.
  SV_PLUGIN_HOST_MATHS(SV_HOST_IMPL_UNARY, SV_HOST_IMPL_UNARY, SV_HOST_IMPL_BINARY)
  bool IsDeepRasterOnHostCbst(PluginRaster_API* raster) override;
  PF_Handle NewHandle(int32_t size) override;
  void* LockHandle(PF_Handle handle) override;
  void UnlockHandle(PF_Handle handle) override;
  void DisposeHandle(PF_Handle handle) override;
  void ReportError(const char* text) override;
  void EnsureOutputSize(int32_t width, int32_t height, int16_t innerWidth, int16_t innerHeight) override;
  bool HasGlobalAndSequenceData() override;
  // The module is kept in a host handle stored as global data on both in_data and out_data.
  // Loading is skipped while global data exists; freeing disposes the handle and clears both.
  PF_Err LoadSupportLibrary(const char* path) override;
  int32_t FreeSupportLibrary() override;
  // Returns the locked handle block that holds the module, not the module itself; callers read the
  // module through it.
  void* GetSupportLibrary() override;
  int32_t GetScaledLayerSize(int32_t* width, int32_t* height) override;
  uint32_t GetTimeScale() override;
  int32_t GetCurrentTime() override;
  int32_t GetTimeStep() override;
  int32_t GetTotalTime() override;
  int32_t GetLocalTimeStep() override;
  // Compares the host's appl_id with a four-character signature built by PF_FourCC.
  bool IsHost(int32_t signature) override;
  void* GetUserData() override;
  void SetUserData(void* data) override;
  void GetUserPair(int32_t* first, int32_t* second) override;
  void SetUserPair(int32_t first, int32_t second) override;
  PF_Err AcquireSuite(const char* name, int32_t version, const char* errorText, void** suite) override;
  PF_Err ReleaseSuite(const char* name, int32_t version, const char* errorText) override;
  float GetShutterAngle() override;
  float GetShutterPhase() override;
  PF_Err ReadFloatParam(int32_t index, int32_t ignored, const PluginTime* time, double* value) override;
  PF_Err ReadSliderParam(int32_t index, int32_t mode, const PluginTime* time, double* value) override;
  PF_Err ReadFixedParam(int32_t index, int32_t ignored, const PluginTime* time, double* value) override;
  PF_Err ReadIntParam(int32_t index, int32_t ignored, const PluginTime* time, int32_t* value) override;
  PF_Err ReadPopupParam(int32_t index, int32_t ignored, const PluginTime* time, int32_t* value) override;
  void IsCheckboxOn(int32_t index, int32_t ignored, const PluginTime* ignoredTime, bool* on) override;
  PF_Err ReadPointParam(int32_t index, int32_t ignored, const PluginTime* time, double* x, double* y) override;
  PF_Err ReadColorParam(int32_t index, int32_t ignored, const PluginTime* time, double* red, double* green,
                        double* blue) override;
  PF_Err ReportProgress(int32_t current, int32_t total) override;
  PluginPath_API* GetPathInterface() override;
  void SetPathInterface(PluginPath_API* paths) override;
  PluginRaster_API* GetLayerFrame(double frame, int32_t ignored, bool evenRowsFromNext) override;
  int32_t ReleaseRaster(PluginRaster_API* raster) override;
  PF_Err TransferRect(int32_t mode, PluginRaster_API* source, PluginRaster_API* destination,
                      const PluginRect* sourceRect, const PluginPoint* destinationPoint, double opacity) override;
  PF_Err BlendRasters(int32_t mode, double opacity, double level, PluginRaster_API* a, PluginRaster_API* b) override;
  bool ReservedI() override;
  void FillValueTriple(int32_t ignored, int32_t value, int32_t* a, int32_t* b, int32_t* c) override;
  PF_Err CheckAbort() override;
  PluginRaster_API* CheckoutLayerRaster(int32_t index, double time, int32_t ignored) override;
  PluginRaster_API* CheckoutLayerRasterNow(int32_t index, int32_t ignored) override;
  int32_t CheckinLayerRaster(PluginRaster_API* raster) override;
  PF_Err SetCursor(int32_t kind) override;
  int32_t RefreshUIOnOldHost() override;
  PF_Err GetAppColor(int32_t kind, int32_t* red, int32_t* green, int32_t* blue) override;
  PF_Err GetMousePosition(int32_t* x, int32_t* y) override;
  int32_t GetSpecVersion(int32_t* minor, int32_t* major) override;
  void RedirectOutput(PluginRaster_API* raster) override;
  PF_Err TransformRaster(PluginRaster_API* source, const PF_FloatMatrix* matrix, const PluginRect* destinationRect,
                         PluginRaster_API* destination) override;
  PF_Err TransformRasterParams(PluginRaster_API* source, PluginRaster_API* destination, int32_t mode, double opacity,
                               double tx, double ty, double scaleX, double scaleY, double angle) override;
  void DrawOutputCross() override;
  int32_t ReadFloatColorParam(int32_t index, int32_t ignored, double* red, double* green, double* blue,
                              const PluginTime* time) override;
  void SetReturnMessage(int32_t ignoredA, int32_t ignoredB, int32_t ignoredC, const char* title,
                        const char* text) override;
  void ReservedJ() override;
  double ReservedK() override;
  bool IsAfterEffects() override;
  int32_t ReservedL() override;
  // The width and height replace the output record's size until set back to -1.
  int32_t SetOutputSizeOverride(int32_t width, int32_t height) override;
  int32_t GetFieldsPerFrame() override;
  bool GetFrameRate(float* rate) override;
  void RequestUIRefresh() override;
  void SetFloatParam(int32_t index, int32_t ignored, const double* value) override;
  void SetPointParam(int32_t index, int32_t ignored, double x, double y) override;
  void SetFixedParam(int32_t index, int32_t ignored, const double* value) override;
  void ReservedM(int32_t* a, int32_t* b) override;
  void ReservedN() override;
  bool ReservedO() override;
  PluginUpdate_API* NewUpdater() override;
  PluginRaster_API* CopyInputLayerAt(int32_t time) override;

  // ---- PluginPath_API
  PF_Err GetVertex(const PF_PathDataSuite1* suite, PF_PathOutlinePtr path, int32_t index,
                   PluginPathVertex* vertex) override;
  // Each path operation receives the suite it works through as an argument; the class keeps no
  // path suite among its fields.
  PF_Err IsPathOpen(const PF_PathDataSuite1* suite, PF_PathOutlinePtr path, bool* open) override;
  PF_Err GetSegmentCount(const PF_PathDataSuite1* suite, PF_PathOutlinePtr path, int32_t* count) override;
  PF_Err GetPathCount(const PF_PathQuerySuite1* suite, int32_t* count) override;
  // A path from CheckoutPath is handed back with CheckinPath, where changed tells the host whether
  // the outline was modified.
  PF_Err CheckoutPath(const PF_PathQuerySuite1* suite, PF_PathID id, int32_t time, int32_t timeStep, uint32_t timeScale,
                      PF_PathOutlinePtr* path) override;
  PF_Err CheckinPath(const PF_PathQuerySuite1* suite, PF_PathID id, bool changed, PF_PathOutlinePtr path) override;
  PF_Err GetPathId(const PF_PathQuerySuite1* suite, int32_t index, PF_PathID* id) override;
  void PathReservedA() override;
  void PathReservedB() override;

  // ---- For companion classes (rasters, updater, drawing surface)
  int32_t HostVersion() const; // major x 100 + minor
  bool IsNewHost() const;      // version 12.12 or later
  // The World Suite answers pixel formats only on new hosts that supplied it;
  // without it images are treated as on an old host.
  bool UsesWorldSuite() const;
  int32_t PixelKindOf(const PF_EffectWorld* world) const; // 0, 1 or 4

  // The host pointers are public for the raster, updater and drawing classes and are never freed
  // here; the destructor touches only the two suites.
  PF_InData* inData;
  PF_OutData* outData;
  PF_ParamDef** params;
  PF_EffectWorld* output;
  // Opaque to this class: kept for the caller and never read or freed.
  void* userData = nullptr;
  int32_t userPair[2] = {0, 0};
  // With the default -1, GetOutputWidth and GetOutputHeight fall back to the output record; 640 in
  // the first slot reports a width of 640.
  int32_t sizeOverride[2] = {-1, -1}; // width, height; -1 means none
  // Starts as this object; SetPathInterface may swap in another implementation.
  PluginPath_API* pathApi;
  // Null on old hosts or when the acquire left nothing. Non-null members are released in the
  // destructor, and worldSuite also decides UsesWorldSuite.
  const PF_WorldSuite2* worldSuite = nullptr;
  const PF_ColorParamSuite1* colorParamSuite = nullptr;

 private:
  void Describe(const PF_EffectWorld* image, bool fullRange, PluginRasterInfo* info);
  PluginRaster_API* CopyLayerAt(int32_t index, int32_t time, bool refuseEmpty);
  void CopyMessage(const char* text); // into return_msg, cut to fit
};

#undef SV_HOST_IMPL_UNARY
#undef SV_HOST_IMPL_BINARY
