// The factory double: a small module, built only for the tests, that stands
// in for the factory module. It exports CreateComponent (361 -> its factory
// object, anything else -> null) and the control functions below, hands out a
// factory with the real slot layout and records every call it receives, in
// order, as one text line per call:
//
//   "CreateComponent 361 0"            the module export
//   "CreateInstance <id> <path>"       factory slot 5 (path "" when null)
//   "GetLogSettings <path> <id>"       factory slot 6
//   "RequestUnload"                    factory slot 10
//   "SetAutoRelease <id> <value>"      slot 4 of any object it made
//   "Release <id>"                     slot 2 of any object it made
//   "Allocate <owner> <size>"          memory service slot 5
//   "Free"                             memory service slot 6
//   "HashData <length>" / "EncryptData <length>" / "DecryptData <length>"
//   "OpenKey <path>" / "QueryValue <name>" / "CloseKey"
//
// Objects of every other ID that CreateInstance makes answer the common
// slots only (and record them). The hash service writes a fixed digest
// pattern; the encryption service copies the data (identity cipher) so that
// round trips work. The registry service answers OpenKey("orvak_rootpath")
// and QueryValue("orvak_rootpath_data") with the root path set by
// FactoryDoubleSetRootPath, and fails when none is set.
//
// Thread safety: every function may be called from any thread.
#ifndef ORVAK_TESTS_FACTORY_DOUBLE_API_H_
#define ORVAK_TESTS_FACTORY_DOUBLE_API_H_

#include <stdint.h>

#include "orvak/factory.h"

extern "C" {

// Failure switches, combined with |.
enum FactoryDoubleFailure : uint32_t {
  kDoubleFailNone = 0,
  kDoubleFailCreateComponent = 1,  // CreateComponent(361, 0) returns null
  kDoubleFailCreateInstance = 2,   // CreateInstance returns null for every ID
  kDoubleFailAllocate = 4,         // Allocate returns null
  kDoubleFailOpenKey = 8,          // the registry service's OpenKey fails
  // The hash and encryption services do their work but return 0, as a
  // factory module may whose results mean something else.
  kDoubleServiceResultsZero = 16,
  // The hash and encryption services write nothing and return 0.
  kDoubleServicesRefuse = 32,
};

// Clears the call log, the failure switches, the log settings, the root path
// and the per-ID failures. Objects already handed out stay valid.
typedef void (*FactoryDoubleResetFn)();
// Sets the failure switches.
typedef void (*FactoryDoubleSetFailuresFn)(uint32_t failures);
// CreateInstance(id) returns null for this one ID (0: none).
typedef void (*FactoryDoubleFailComponentFn)(uint32_t component_id);
// What GetLogSettings hands out: the two masks, and the record (null: none).
typedef void (*FactoryDoubleSetLogSettingsFn)(uint32_t debug_levels, uint32_t file_levels,
                                              orvak::SharedLogFile* record);
// The value of orvak_rootpath_data (null: the value is missing).
typedef void (*FactoryDoubleSetRootPathFn)(const char* root_path);
// Number of recorded calls, and call i (0-based) copied into buffer; 1 when
// copied, 0 when i is out of range or buffer too small.
typedef int32_t (*FactoryDoubleCallCountFn)();
typedef int32_t (*FactoryDoubleGetCallFn)(int32_t index, char* buffer, int32_t capacity);
// Number of objects made by CreateInstance and not yet released.
typedef int32_t (*FactoryDoubleLiveObjectsFn)();
}

// Names of the control exports.
#define FACTORY_DOUBLE_RESET "FactoryDoubleReset"
#define FACTORY_DOUBLE_SET_FAILURES "FactoryDoubleSetFailures"
#define FACTORY_DOUBLE_FAIL_COMPONENT "FactoryDoubleFailComponent"
#define FACTORY_DOUBLE_SET_LOG_SETTINGS "FactoryDoubleSetLogSettings"
#define FACTORY_DOUBLE_SET_ROOT_PATH "FactoryDoubleSetRootPath"
#define FACTORY_DOUBLE_CALL_COUNT "FactoryDoubleCallCount"
#define FACTORY_DOUBLE_GET_CALL "FactoryDoubleGetCall"
#define FACTORY_DOUBLE_LIVE_OBJECTS "FactoryDoubleLiveObjects"

#endif  // ORVAK_TESTS_FACTORY_DOUBLE_API_H_
