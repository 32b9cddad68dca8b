// The three functions a module exports, under these undecorated names, and nothing else. A host
// finds them by name after loading the library.
#pragma once

#include "oxa/object.h"

#if defined(_WIN32)
// Windows has no symbol visibility: there the linker is told the exports by name.
#define OXA_MODULE_EXPORT
// The calling convention of the exports, whatever the host's compiler takes by default.
#define OXA_MODULE_CALL __cdecl
#else
#define OXA_MODULE_EXPORT __attribute__((visibility("default")))
#define OXA_MODULE_CALL
#endif

extern "C" {

// Stores a new factory for `classId` in `factory`, with one reference for the caller. An unknown
// class answers 0x80000043 and stores null. `locator` is used only to trace a factory that could
// not be built.
OXA_MODULE_EXPORT oxa::result_t OXA_MODULE_CALL oxaGetObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t classId,
                                                                    oxa::IObjectFactory** factory);

// 0 when no object of the module is alive, so that the host may unload it; 1 otherwise.
OXA_MODULE_EXPORT oxa::result_t OXA_MODULE_CALL oxaCanUnloadModule();

// The host says that it released its last reference. It changes nothing in the module's behaviour.
OXA_MODULE_EXPORT void OXA_MODULE_CALL LastReferenceReleased();
}

namespace oxa::module_exports {

using GetObjectFactoryFunction = decltype(&oxaGetObjectFactory);
using CanUnloadModuleFunction = decltype(&oxaCanUnloadModule);
using LastReferenceReleasedFunction = decltype(&LastReferenceReleased);

inline constexpr const char* GetObjectFactoryName = "oxaGetObjectFactory";
inline constexpr const char* CanUnloadModuleName = "oxaCanUnloadModule";
inline constexpr const char* LastReferenceReleasedName = "LastReferenceReleased";

} // namespace oxa::module_exports
