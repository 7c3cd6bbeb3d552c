#include "os/module_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <mutex>

#include "os/posix/native_path_posix.h"

namespace orvak::platform {

const char kFactoryModuleName[] = "OrvFact.so";
const char kUtilModuleName[] = "OrvUtil.so";

namespace {

// The handle of an object that is already loaded, by the exact name the
// loader keeps for it (null: the executable). RTLD_NOLOAD with that name
// matches the loader's own list without searching for a file, and adds a
// reference, which is dropped at once: the object stays loaded by whoever
// loaded it, as with GetModuleHandleA.
ModuleHandle HandleOfLoaded(const char* name) {
  ModuleHandle handle = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) {
    dlerror();  // clear the message for the next caller
    return nullptr;
  }
  dlclose(handle);
  return handle;
}

// True when address lies in a loaded segment of the object.
bool InLoadedSegment(const dl_phdr_info& object, ElfW(Addr) address) {
  for (int i = 0; i < object.dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = object.dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const ElfW(Addr) start = object.dlpi_addr + segment.p_vaddr;
    if (address >= start && address - start < segment.p_memsz) return true;
  }
  return false;
}

// The object's soname, or null. The loader relocates the addresses of the
// dynamic section in place on most systems and leaves them relative to the
// load address on others (and in the vDSO), so the string table is taken
// from whichever reading lies in the object's own memory.
const char* SonameOf(const dl_phdr_info& object) {
  for (int i = 0; i < object.dlpi_phnum; ++i) {
    if (object.dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
    const auto* entry =
        reinterpret_cast<const ElfW(Dyn)*>(object.dlpi_addr + object.dlpi_phdr[i].p_vaddr);
    ElfW(Addr) table = 0;
    ElfW(Addr) offset = 0;
    bool has_soname = false;
    for (; entry->d_tag != DT_NULL; ++entry) {
      if (entry->d_tag == DT_STRTAB) table = entry->d_un.d_ptr;
      if (entry->d_tag == DT_SONAME) {
        offset = entry->d_un.d_val;
        has_soname = true;
      }
    }
    if (!has_soname || table == 0) return nullptr;
    const ElfW(Addr) bases[] = {table, table + object.dlpi_addr};
    for (ElfW(Addr) base : bases) {
      if (InLoadedSegment(object, base + offset)) {
        return reinterpret_cast<const char*>(base + offset);
      }
    }
    return nullptr;
  }
  return nullptr;
}

const char* FileNameOf(const char* path) {
  const char* name = strrchr(path, '/');
  return name != nullptr ? name + 1 : path;
}

// What FindLoadedModule looks for in the loader's list, and what it found:
// the name the loader keeps for the object.
struct LoadedSearch {
  const char* name;
  bool whole_path;
  char found[PATH_MAX];
};

int MatchLoadedObject(dl_phdr_info* object, size_t /*size*/, void* data) {
  auto* search = static_cast<LoadedSearch*>(data);
  const char* path = object->dlpi_name;
  // The executable's entry has no name: no name leads to it here.
  if (path == nullptr || *path == '\0') return 0;
  bool match;
  if (search->whole_path) {
    match = strcmp(path, search->name) == 0;
  } else {
    match = strcmp(FileNameOf(path), search->name) == 0;
    if (!match) {
      const char* soname = SonameOf(*object);
      match = soname != nullptr && strcmp(soname, search->name) == 0;
    }
  }
  if (!match || strlen(path) >= sizeof(search->found)) return 0;
  strcpy(search->found, path);
  return 1;
}

// The loader's counts of objects added and removed so far: while neither
// moved, the loaded objects are the ones they were.
struct LoaderCounts {
  unsigned long long added = 0;
  unsigned long long removed = 0;
  bool known = false;

  bool operator==(const LoaderCounts& other) const {
    return known && other.known && added == other.added && removed == other.removed;
  }
};

int ReadLoaderCounts(dl_phdr_info* object, size_t size, void* data) {
  auto* counts = static_cast<LoaderCounts*>(data);
  if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof(object->dlpi_subs)) {
    counts->added = object->dlpi_adds;
    counts->removed = object->dlpi_subs;
    counts->known = true;
  }
  return 1;  // the first object tells them
}

LoaderCounts CurrentLoaderCounts() {
  LoaderCounts counts;
  dl_iterate_phdr(ReadLoaderCounts, &counts);
  return counts;
}

// The last answer of FindLoadedModule, with the loader's counts from before
// it was looked for: while they stay the same, no object was loaded or
// unloaded since, so the answer (and its handle) still holds.
class LastLoadedAnswer {
 public:
  bool Find(const char* name, const LoaderCounts& counts, ModuleHandle* handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!(counts_ == counts) || strcmp(name_, name) != 0) return false;
    *handle = handle_;
    return true;
  }
  void Keep(const char* name, const LoaderCounts& counts, ModuleHandle handle) {
    if (!counts.known || strlen(name) >= sizeof(name_)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    strcpy(name_, name);
    counts_ = counts;
    handle_ = handle;
  }

 private:
  std::mutex mutex_;
  LoaderCounts counts_;
  char name_[PATH_MAX] = {};
  ModuleHandle handle_ = nullptr;
};

LastLoadedAnswer g_last_loaded_answer;

void SetReason(ModuleLoadError* error, const char* reason) {
  if (error != nullptr) snprintf(error->reason, sizeof(error->reason), "%s", reason);
}

}  // namespace

ModuleHandle LoadModule(const char* path, ModuleLoadError* error) {
  SetReason(error, "");
  if (path == nullptr || *path == '\0') {
    SetReason(error, "no module path");
    return nullptr;
  }
  // A bare file name goes through the system's library search, as with
  // LoadLibraryA; the configuration chain always hands over a full path.
  const NativePath native(path);
  if (!native.ok()) {
    SetReason(error, "the module path is too long");
    return nullptr;
  }
  ModuleHandle handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // Read at once, and always, so that the next caller starts clean.
    const char* reason = dlerror();
    SetReason(error, reason != nullptr ? reason : "unknown dlopen failure");
  }
  return handle;
}

// Looks among the loaded objects only: an object that is not loaded costs
// no system call to find missing, and one that is loaded is never searched
// for along the library path.
ModuleHandle FindLoadedModule(const char* name) {
  if (name == nullptr || *name == '\0') return nullptr;
  const NativePath native(name);
  if (!native.ok()) return nullptr;
  const LoaderCounts counts = CurrentLoaderCounts();
  ModuleHandle handle = nullptr;
  if (g_last_loaded_answer.Find(native.c_str(), counts, &handle)) return handle;
  LoadedSearch search{native.c_str(), strchr(native.c_str(), '/') != nullptr, {}};
  // The handle is taken after the walk, which holds the loader's list lock;
  // an object unloaded in between is simply not found.
  if (dl_iterate_phdr(MatchLoadedObject, &search) != 0) handle = HandleOfLoaded(search.found);
  g_last_loaded_answer.Keep(native.c_str(), counts, handle);
  return handle;
}

void* FindSymbol(ModuleHandle module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  void* symbol = dlsym(module, name);
  if (symbol == nullptr) dlerror();
  return symbol;
}

bool UnloadModule(ModuleHandle module) {
  if (module == nullptr) return false;
  if (dlclose(module) != 0) {
    dlerror();
    return false;
  }
  return true;
}

ModuleHandle OwnModuleHandle() {
  // The loaded object's own name, not dladdr's dli_fname: for code in the
  // executable that is argv[0], which need not name the file at all (a
  // relative path, a symbolic link, a name found through PATH).
  Dl_info info;
  link_map* object = nullptr;
  if (dladdr1(reinterpret_cast<void*>(&OwnModuleHandle), &info, reinterpret_cast<void**>(&object),
              RTLD_DL_LINKMAP) == 0 ||
      object == nullptr) {
    return nullptr;
  }
  // The executable's entry has an empty name; dlopen(NULL) is its handle.
  return HandleOfLoaded(object->l_name[0] == '\0' ? nullptr : object->l_name);
}

}  // namespace orvak::platform
