// Process attach and detach for a module on Windows. The C runtime calls
// DllMain after the module's static initialisers and runs the static
// destructors after DllMain's detach.
#include "platform/module_entry.h"

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    orvak::OnModuleAttach(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    orvak::OnModuleDetach();
  }
  return TRUE;
}
