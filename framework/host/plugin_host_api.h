// PluginHost_API: everything framework code asks of its host, as one flat
// interface of 127 operations: output geometry, host facts, time, parameter
// reading and writing, handles, suites, messages, mathematics, cursor and
// colours, rasters and image operations. The order of the operations is
// part of the interface.
#pragma once

#include "pf_effect.h"
#include "plugin_host_maths.h"
#include "plugin_records.h"

#include <cstdint>

// Forward declarations are enough because the interface passes these types only by pointer.
class PluginHost_AE_Impl;
class PluginPath_API;
class PluginRaster_API;
class PluginUpdate_API;

// UNARY_F declares a name's float overload before its double one, and UNARY_D the reverse, so each
// maths entry picks where its overloads sit within the fixed operation order. The fn argument is
// not used here.
#define SV_HOST_API_UNARY_F(Name, fn) \
  virtual float Name(float x) = 0;    \
  virtual double Name(double x) = 0;
#define SV_HOST_API_UNARY_D(Name, fn) \
  virtual double Name(double x) = 0;  \
  virtual float Name(float x) = 0;
#define SV_HOST_API_BINARY_F(Name, fn)      \
  virtual float Name(float a, float b) = 0; \
  virtual double Name(double a, double b) = 0;

// Every operation is pure virtual and callers hold the interface by pointer; the AE implementation
// is one object per entry-point call.
class PluginHost_API {
 public:
  // Output geometry.
  virtual int32_t GetOutputWidth() = 0;
  virtual int32_t GetOutputHeight() = 0;
  virtual int32_t GetOutputOriginX() = 0;
  virtual int32_t GetOutputOriginY() = 0;
  // Image operations.
  virtual PF_Err ClearOutput() = 0;
  virtual PF_Err ClearRasterRect(PluginRaster_API* raster, const PluginRect* rect) = 0;
  virtual PF_Err ClearRaster(PluginRaster_API* raster) = 0;
  virtual PF_Err CopyInputToOutput() = 0;
  virtual PF_Err CopyRasterRect(PluginRaster_API* source, PluginRaster_API* destination, const PluginRect* sourceRect,
                                const PluginRect* destinationRect) = 0;
  virtual PF_Err CopyRaster(PluginRaster_API* source, PluginRaster_API* destination) = 0;
  // Rasters.
  virtual PluginRaster_API* NewParamRaster(int32_t index) = 0;
  virtual PluginRaster_API* NewOutputRaster() = 0;
  virtual PluginRaster_API* NewRasterFromHandle(PluginRasterHandle* record) = 0;
  virtual PluginRaster_API* NewRaster(int32_t width, int32_t height, int32_t kind, int32_t* err, int32_t flags) = 0;
  virtual int32_t DisposeRasterWorld(PluginRaster_API* raster) = 0;
  // Host facts.
  virtual bool IsHighQuality() = 0;
  virtual double GetDownsampleX() = 0;
  virtual double GetDownsampleY() = 0;
  virtual double GetPixelAspectRatio() = 0;
  // Gives the AE implementation behind the interface, which answers with itself.
  virtual PluginHost_AE_Impl* GetAEImpl() = 0;
  // Reserved slots keep later operations at their positions in the fixed order; the AE
  // implementation answers them with constants.
  virtual int32_t ReservedA() = 0;
  virtual int32_t ReservedB() = 0;
  virtual int32_t ReservedC() = 0;
  virtual int32_t ReservedD() = 0;
  virtual int32_t ReservedE() = 0;
  virtual int32_t ReservedF() = 0;
  virtual int32_t ReservedG() = 0;
  virtual int32_t ReservedH() = 0;
  virtual void DescribeParamRaster(int32_t index, PluginRasterInfo* info) = 0;
  virtual void DescribeOutputRaster(PluginRasterInfo* info) = 0;
  virtual void DescribeRaster(PluginRaster_API* raster, PluginRasterInfo* info) = 0;
  // Mathematics through the host's ANSI callbacks.
  SV_PLUGIN_HOST_MATHS(SV_HOST_API_UNARY_F, SV_HOST_API_UNARY_D, SV_HOST_API_BINARY_F)
  virtual bool IsDeepRasterOnHostCbst(PluginRaster_API* raster) = 0;
  // Handles and messages.
  virtual PF_Handle NewHandle(int32_t size) = 0;
  virtual void* LockHandle(PF_Handle handle) = 0;
  virtual void UnlockHandle(PF_Handle handle) = 0;
  virtual void DisposeHandle(PF_Handle handle) = 0;
  virtual void ReportError(const char* text) = 0;
  // Requests a larger output when the current one is smaller, centring an inner picture of
  // innerWidth by innerHeight.
  virtual void EnsureOutputSize(int32_t width, int32_t height, int16_t innerWidth, int16_t innerHeight) = 0;
  virtual bool HasGlobalAndSequenceData() = 0;
  // The optional support library.
  virtual PF_Err LoadSupportLibrary(const char* path) = 0;
  virtual int32_t FreeSupportLibrary() = 0;
  virtual void* GetSupportLibrary() = 0;
  // Layer and time.
  virtual int32_t GetScaledLayerSize(int32_t* width, int32_t* height) = 0;
  virtual uint32_t GetTimeScale() = 0;
  virtual int32_t GetCurrentTime() = 0;
  virtual int32_t GetTimeStep() = 0;
  virtual int32_t GetTotalTime() = 0;
  virtual int32_t GetLocalTimeStep() = 0;
  // Compares against the host's application signature; IsAfterEffects is this check for 'FXTC'.
  virtual bool IsHost(int32_t signature) = 0;
  // Client data kept for the caller.
  virtual void* GetUserData() = 0;
  virtual void SetUserData(void* data) = 0;
  virtual void GetUserPair(int32_t* first, int32_t* second) = 0;
  virtual void SetUserPair(int32_t first, int32_t second) = 0;
  // Suites.
  virtual PF_Err AcquireSuite(const char* name, int32_t version, const char* errorText, void** suite) = 0;
  virtual PF_Err ReleaseSuite(const char* name, int32_t version, const char* errorText) = 0;
  // Shutter angle and phase as plain numbers converted from 16.16 fixed point.
  virtual float GetShutterAngle() = 0;
  virtual float GetShutterPhase() = 0;
  // Parameter readers.
  virtual PF_Err ReadFloatParam(int32_t index, int32_t ignored, const PluginTime* time, double* value) = 0;
  virtual PF_Err ReadSliderParam(int32_t index, int32_t mode, const PluginTime* time, double* value) = 0;
  virtual PF_Err ReadFixedParam(int32_t index, int32_t ignored, const PluginTime* time, double* value) = 0;
  virtual PF_Err ReadIntParam(int32_t index, int32_t ignored, const PluginTime* time, int32_t* value) = 0;
  virtual PF_Err ReadPopupParam(int32_t index, int32_t ignored, const PluginTime* time, int32_t* value) = 0;
  virtual void IsCheckboxOn(int32_t index, int32_t ignored, const PluginTime* ignoredTime, bool* on) = 0;
  virtual PF_Err ReadPointParam(int32_t index, int32_t ignored, const PluginTime* time, double* x, double* y) = 0;
  virtual PF_Err ReadColorParam(int32_t index, int32_t ignored, const PluginTime* time, double* red, double* green,
                                double* blue) = 0;
  virtual PF_Err ReportProgress(int32_t current, int32_t total) = 0;
  virtual PluginPath_API* GetPathInterface() = 0;
  virtual void SetPathInterface(PluginPath_API* paths) = 0;
  virtual PluginRaster_API* GetLayerFrame(double frame, int32_t ignored, bool evenRowsFromNext) = 0;
  virtual int32_t ReleaseRaster(PluginRaster_API* raster) = 0;
  virtual PF_Err TransferRect(int32_t mode, PluginRaster_API* source, PluginRaster_API* destination,
                              const PluginRect* sourceRect, const PluginPoint* destinationPoint, double opacity) = 0;
  virtual PF_Err BlendRasters(int32_t mode, double opacity, double level, PluginRaster_API* a, PluginRaster_API* b) = 0;
  virtual bool ReservedI() = 0;
  virtual void FillValueTriple(int32_t ignored, int32_t value, int32_t* a, int32_t* b, int32_t* c) = 0;
  // Returns the host's own answer; a nonzero result is the host asking for the work to stop.
  virtual PF_Err CheckAbort() = 0;
  virtual PluginRaster_API* CheckoutLayerRaster(int32_t index, double time, int32_t ignored) = 0;
  virtual PluginRaster_API* CheckoutLayerRasterNow(int32_t index, int32_t ignored) = 0;
  virtual int32_t CheckinLayerRaster(PluginRaster_API* raster) = 0;
  // Cursor, colours, mouse.
  virtual PF_Err SetCursor(int32_t kind) = 0;
  virtual int32_t RefreshUIOnOldHost() = 0;
  virtual PF_Err GetAppColor(int32_t kind, int32_t* red, int32_t* green, int32_t* blue) = 0;
  virtual PF_Err GetMousePosition(int32_t* x, int32_t* y) = 0;
  // Writes the host's spec version, minor first; the AE implementation returns 0.
  virtual int32_t GetSpecVersion(int32_t* minor, int32_t* major) = 0;
  virtual void RedirectOutput(PluginRaster_API* raster) = 0;
  virtual PF_Err TransformRaster(PluginRaster_API* source, const PF_FloatMatrix* matrix,
                                 const PluginRect* destinationRect, PluginRaster_API* destination) = 0;
  virtual PF_Err TransformRasterParams(PluginRaster_API* source, PluginRaster_API* destination, int32_t mode,
                                       double opacity, double tx, double ty, double scaleX, double scaleY,
                                       double angle) = 0;
  virtual void DrawOutputCross() = 0;
  virtual int32_t ReadFloatColorParam(int32_t index, int32_t ignored, double* red, double* green, double* blue,
                                      const PluginTime* time) = 0;
  virtual void SetReturnMessage(int32_t ignoredA, int32_t ignoredB, int32_t ignoredC, const char* title,
                                const char* text) = 0;
  virtual void ReservedJ() = 0;
  virtual double ReservedK() = 0;
  virtual bool IsAfterEffects() = 0;
  virtual int32_t ReservedL() = 0;
  // Passing -1 for a dimension cancels its override; the AE implementation always returns 0.
  virtual int32_t SetOutputSizeOverride(int32_t width, int32_t height) = 0;
  virtual int32_t GetFieldsPerFrame() = 0;
  virtual bool GetFrameRate(float* rate) = 0;
  virtual void RequestUIRefresh() = 0;
  // Parameter writers.
  virtual void SetFloatParam(int32_t index, int32_t ignored, const double* value) = 0;
  virtual void SetPointParam(int32_t index, int32_t ignored, double x, double y) = 0;
  virtual void SetFixedParam(int32_t index, int32_t ignored, const double* value) = 0;
  virtual void ReservedM(int32_t* a, int32_t* b) = 0;
  virtual void ReservedN() = 0;
  virtual bool ReservedO() = 0;
  // May return nullptr, since the AE implementation allocates with nothrow new.
  virtual PluginUpdate_API* NewUpdater() = 0;
  virtual PluginRaster_API* CopyInputLayerAt(int32_t time) = 0;

 protected:
  ~PluginHost_API() = default; // lives on the caller's stack; never deleted through this interface
};

#undef SV_HOST_API_UNARY_F
#undef SV_HOST_API_UNARY_D
#undef SV_HOST_API_BINARY_F
