/* Drives the module's exports from C, as a C host would: load the module,
 * look the seven names up, create a component and call its common slots
 * through the vtable. A slot is called as a function whose first argument is
 * the object (the member-call convention of x86_64 Linux and Win64). */
#include <stdio.h>
#include <string.h>

#include "orvak/exports.h"
#include "support/c_module_loader.h"

static int failures = 0;

/* Records a failure and carries on, so one run can report several broken checks. It has to be a
   macro: #condition and __LINE__ then give the text and the place of the check itself. */
#define CHECK(condition)                                                      \
  do {                                                                        \
    if (!(condition)) {                                                       \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                             \
    }                                                                         \
  } while (0)

typedef uint32_t (*GetComponentIdSlot)(OrvakComponent*);
typedef int32_t (*GetVersionSlot)(OrvakComponent*);
typedef void (*ReleaseSlot)(OrvakComponent*, int32_t);
typedef int32_t (*GetAutoReleaseSlot)(OrvakComponent*);
typedef void (*SetAutoReleaseSlot)(OrvakComponent*, int32_t);

/* Reads the table pointer stored at the start of the object and picks one entry. The indexes used
   below are 0 id, 1 version, 2 release, 3 get and 4 set auto-release; the typedef in each cast
   must fit its index. */
static void* Slot(OrvakComponent* component, int index) {
  void** table = *(void***)component;
  return table[index];
}

#define EXPORT(module, type, name) ((type)TestFindExport(module, name))

int main(void) {
  void* module = TestLoadUtilModule();
  CHECK(module != NULL);
  if (module == NULL) return 1;

  OrvakCreateComponentFn create = EXPORT(module, OrvakCreateComponentFn, "CreateComponent");
  OrvakGetComponentIDsFn get_ids = EXPORT(module, OrvakGetComponentIDsFn, "GetComponentIDs");
  OrvakSetDLLRegistryFn set_registry = EXPORT(module, OrvakSetDLLRegistryFn, "SetDLLRegistry");
  OrvakSetFactoryHandleFn set_factory = EXPORT(module, OrvakSetFactoryHandleFn, "SetFactoryHandle");
  OrvakDllFreeMapFn free_map = EXPORT(module, OrvakDllFreeMapFn, "OrvakDllFreeMap");
  OrvakDllCanUnloadNowFn can_unload =
      EXPORT(module, OrvakDllCanUnloadNowFn, "OrvakDllCanUnloadNow");
  OrvakSetDllSafeFn set_safe = EXPORT(module, OrvakSetDllSafeFn, "OrvakSetDllSafe");
  CHECK(create && get_ids && set_registry && set_factory && free_map && can_unload && set_safe);
  /* Leaves before a null function pointer could be called, since CHECK by itself doesn't stop the
     program. */
  if (failures != 0) return 1;

  uint32_t ids[8] = {0};
  uint32_t count = get_ids(ids, 8);
  CHECK(count >= 1 && count <= 8);
  /* The result is the total number of ids, even when the array has no room. */
  CHECK(get_ids(ids, 0) == count);
  CHECK(get_ids(NULL, 0) == count);

  CHECK(create(999, 7) == NULL);
  CHECK(set_registry(NULL) == 0);
  CHECK(set_registry("") == 0);
  CHECK(set_factory(NULL) == NULL);
  CHECK(set_safe(1) == 1);
  /* The refused creation of id 999 above must leave no component counted as alive. */
  CHECK(can_unload() == 1);
  free_map();

  /* The limit of 8 repeats the size of ids: a larger count only fails the CHECK above, and the
     loop would otherwise read past the array. */
  for (uint32_t i = 0; i < count && i < 8; ++i) {
    OrvakComponent* component = create(ids[i], 0x1234);
    CHECK(component != NULL);
    if (component == NULL) continue;
    CHECK(can_unload() == 0);
    CHECK(((GetComponentIdSlot)Slot(component, 0))(component) == ids[i]);
    CHECK(((GetVersionSlot)Slot(component, 1))(component) == 1);
    CHECK(((GetAutoReleaseSlot)Slot(component, 3))(component) == 0);
    ((SetAutoReleaseSlot)Slot(component, 4))(component, 1);
    CHECK(((GetAutoReleaseSlot)Slot(component, 3))(component) == 1);
    /* Indexes 0, 2 and so on end by a direct release, 1, 3 and so on by the mass release, which
       takes them because their flag was just set to 1. */
    if (i % 2 == 0) {
      ((ReleaseSlot)Slot(component, 2))(component, 0);
    } else {
      free_map();
    }
    CHECK(can_unload() == 1);
  }

  if (failures == 0) printf("exports driven from C: ok\n");
  return failures == 0 ? 0 : 1;
}
