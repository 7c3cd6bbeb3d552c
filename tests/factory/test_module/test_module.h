// A tiny component module for the factory's module tests: it creates
// component kTestComponentId, answers OrvakDllCanUnloadNow like a real
// component module and, when its last component is released, asks the
// factory set with TestModuleSetFactory to unload it, from inside that
// Release, as the real module does.
#ifndef ORVAK_TESTS_FACTORY_TEST_MODULE_TEST_MODULE_H_
#define ORVAK_TESTS_FACTORY_TEST_MODULE_TEST_MODULE_H_

#include <stdint.h>

#include "orvak/factory.h"

constexpr uint32_t kTestComponentId = 4242;

extern "C" {
// The factory to ask for the unload (null: ask nobody).
typedef void (*TestModuleSetFactoryFn)(orvak::IComponentFactory* factory);
// Components alive now.
typedef int32_t (*TestModuleLiveCountFn)();
// The creator ID of the last CreateComponent call.
typedef uint32_t (*TestModuleLastCreatorFn)();
}

#define TEST_MODULE_SET_FACTORY "TestModuleSetFactory"
#define TEST_MODULE_LIVE_COUNT "TestModuleLiveCount"
#define TEST_MODULE_LAST_CREATOR "TestModuleLastCreator"

#endif  // ORVAK_TESTS_FACTORY_TEST_MODULE_TEST_MODULE_H_
