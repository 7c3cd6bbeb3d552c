/* The seven exports of the OrvUtil module, undecorated, C calling convention.
 * A host loads the module (dlopen / LoadLibrary) and looks these names up;
 * the function pointer types below match them. Usable from C and C++. */
#ifndef ORVAK_EXPORTS_H_
#define ORVAK_EXPORTS_H_

#include <stdint.h>

#include "orvak/ids.h"

#ifdef __cplusplus
#include "orvak/component.h"
typedef orvak::IComponent OrvakComponent;
extern "C" {
#else
/* Opaque in C: a C host calls the slots through the object's vtable. */
typedef struct OrvakComponent OrvakComponent;
#endif

/* A loaded module: HMODULE on Windows, the dlopen handle on Linux. */
typedef void* OrvakModuleHandle;

/* Creates a component of componentId; creatorId is recorded, never read.
 * Null when the ID has no creator or the creator fails. */
typedef OrvakComponent* (*OrvakCreateComponentFn)(uint32_t componentId, uint32_t creatorId);
/* Writes up to count IDs, in creator order; returns the number of creators. */
typedef uint32_t (*OrvakGetComponentIDsFn)(uint32_t* ids, uint32_t count);
/* Names the configuration (null or 260+ characters: empties it); returns 0. */
typedef int32_t (*OrvakSetDLLRegistryFn)(const char* path);
/* Hands over an already loaded factory module (null: look it up again). */
typedef OrvakModuleHandle (*OrvakSetFactoryHandleFn)(OrvakModuleHandle handle);
/* Releases every live component whose auto-release flag is set. */
typedef void (*OrvakDllFreeMapFn)(void);
/* 1 when no component is alive, else 0. */
typedef int32_t (*OrvakDllCanUnloadNowFn)(void);
/* Stores the DllSafe setting (0: Release does nothing); returns it. */
typedef int32_t (*OrvakSetDllSafeFn)(int32_t value);

/* The exports themselves, for code that links against the module. */
OrvakComponent* CreateComponent(uint32_t componentId, uint32_t creatorId);
uint32_t GetComponentIDs(uint32_t* ids, uint32_t count);
int32_t SetDLLRegistry(const char* path);
OrvakModuleHandle SetFactoryHandle(OrvakModuleHandle handle);
void OrvakDllFreeMap(void);
int32_t OrvakDllCanUnloadNow(void);
int32_t OrvakSetDllSafe(int32_t value);

#ifdef __cplusplus
}
#endif

#endif /* ORVAK_EXPORTS_H_ */
