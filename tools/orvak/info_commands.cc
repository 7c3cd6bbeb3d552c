// orvak info and orvak doctor: what this installation uses and whether it
// works: the configuration and how it was found, the modules and why one
// does not load, each component and service, the cipher key, the root path.
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "base/config_names.h"
#include "commands.h"
#include "config_reader.h"
#include "orvak/ids.h"
#include "os/module_loader.h"
#include "root_path.h"

namespace orvak::cli {

namespace {

// Builds the report that info and doctor share: a single routine walks from the component module
// through the configuration chain, the factory, the components and services to the cipher key and
// root path, printing each finding at once. A Report object passed through all steps gathers
// problems and counts warnings, and only doctor turns them into a verdict and exit code. Order
// matters: the module must load before the chain can be followed, the chain's last file names the
// factory module, and the factory, or null, decides how much of the component step runs. If the
// module does not load, only the start configuration is reported.
struct InfoOptions {
  bool doctor = false;
  // Empty because these options hold no file name; the INI commands' options use the same hook to
  // convert theirs.
  void ResolveNames() {}
};

struct Service {
  uint32_t id;
  const char* name;
};
// Tried and printed in this order, and only through the factory, unlike components, which are also
// created directly.
constexpr Service kServices[] = {{ID_MEMORY_SERVICE, "memory"},
                                 {ID_CRYPT_SERVICE, "encryption"},
                                 {ID_HASH_SERVICE, "hash"},
                                 {ID_REGISTRY_SERVICE, "registry"}};

// Lines on standard output; problems are counted for doctor.
class Report {
 public:
  void Line(const std::string& text) { WriteOut(text + "\n"); }
  void Problem(const std::string& text) {
    // Kept without the prefix; doctor later needs only whether the list is empty and how long it
    // is.
    problems_.push_back(text);
    Line("  PROBLEM: " + text);
  }
  // Works, but not as a user may believe: reported, and doctor still
  // passes.
  void Warning(const std::string& text) {
    ++warnings_;
    Line("  WARNING: " + text);
  }
  const std::vector<std::string>& problems() const { return problems_; }
  int warnings() const { return warnings_; }

 private:
  std::vector<std::string> problems_;
  int warnings_ = 0;
};

std::string YesNo(bool yes) { return yes ? "yes" : "no"; }

// Why the module at path does not load, in the system's words ("" when it
// does).
std::string LoadProblem(const std::string& path) {
  platform::ModuleLoadError error;
  // The load is a trial: the module is released again at once, so a successful probe keeps no
  // handle.
  void* module = platform::LoadModule(path.c_str(), &error);
  if (module == nullptr) return error.reason;
  platform::UnloadModule(module);
  return std::string();
}

void ReportConfiguration(Report& report, const Configuration& configuration,
                         const ConfigChain& chain) {
  report.Line("configuration: " + chain.file);
  report.Line("  found: " + configuration.found);
  // Starts at 1 because each line pairs a file with the one before it: files a, b, c print "a ->
  // b" and "b -> c", and a chain of one file prints nothing.
  for (size_t i = 1; i < chain.files.size(); ++i) {
    report.Line("  redirected: " + chain.files[i - 1] + " -> " + chain.files[i] +
                " ([Redirect] Path)");
  }
  if (!chain.problem.empty()) report.Problem(chain.problem);
  if (!PathExists(chain.file))
    report.Problem(chain.file + " does not exist: no module can be found");
}

// The factory, loaded by the path the configuration names; null when it
// cannot be had (reported). The modules look for none when they cannot
// follow the chain.
IComponentFactory* ReportFactory(Report& report, Host& host, const ConfigChain& chain) {
  // Null is returned with the cause already reported, so callers skip factory checks instead of
  // reporting the same cause again.
  if (!chain.problem.empty()) {
    report.Line("factory module: none");
    report.Problem("the modules find no factory module: they cannot follow the configuration");
    return nullptr;
  }
  const std::string& config = chain.file;
  const ModuleEntry entry = ResolveModule(config, config_names::kFactorySection);
  report.Line("factory module: " + entry.path);
  report.Line("  named by: [361] DLL=" + entry.entry);
  if (!entry.problem.empty()) {
    report.Problem(entry.problem);
    return nullptr;
  }
  std::string reason;
  IComponentFactory* factory = host.LoadFactory(entry.path, &reason);
  report.Line("  loads: " + YesNo(factory != nullptr));
  if (factory == nullptr) {
    report.Problem("the factory module " + entry.path + " cannot be used: " + reason);
    return nullptr;
  }
  // Asks the loaded factory itself which file it uses, since it may differ from the one found
  // here. A result of 0 means it gave no answer, and then nothing is printed or compared.
  char reads[260] = {};
  if (factory->GetConfigFile(host.configuration().RegistryPath().c_str(), reads, sizeof(reads)) !=
      0) {
    report.Line(std::string("  reads configuration: ") + reads);
    if (config != reads)
      report.Problem("the factory reads " + std::string(reads) + ", not " + config);
  }
  return factory;
}

// Takes over the component and releases it at once, so the pointer must not be used after the
// call; null counts as not created.
bool Creates(IComponent* component) {
  if (component == nullptr) return false;
  component->Release(0);
  return true;
}

void ReportComponents(Report& report, Host& host, const std::string& config,
                      IComponentFactory* factory) {
  const std::string registry_path = host.configuration().RegistryPath();
  report.Line("components:");
  for (uint32_t id : host.ComponentIds()) {
    // The section name is the ID in decimal, so component 113 is looked up in [113].
    const ModuleEntry entry = ResolveModule(config, std::to_string(id));
    // Both routes are tried because they can fail separately: the module may create a component
    // that the factory, going by the DLL entry, cannot.
    const bool direct = Creates(host.TryCreate(id));
    const bool through_factory =
        factory != nullptr && Creates(factory->CreateInstance(id, registry_path.c_str()));
    report.Line("  " + std::to_string(id) + ": module " + entry.path + " ([" + std::to_string(id) +
                "] DLL=" + entry.entry + "); created by the module: " + YesNo(direct) +
                "; through the factory: " + YesNo(through_factory));
    if (!direct) report.Problem("component " + std::to_string(id) + " cannot be created");
    // Without a factory this is skipped; otherwise a single missing factory would add one more
    // problem for each component.
    if (factory != nullptr && !through_factory) {
      // A failed creation yields only null, so the reason is looked up afterwards: first a faulty
      // entry, else a trial load of the module. If the module does load, why is empty and the
      // message ends after the path.
      const std::string why = entry.problem.empty() ? LoadProblem(entry.path) : entry.problem;
      report.Problem("the factory cannot create " + std::to_string(id) + " from " + entry.path +
                     (why.empty() ? "" : ": " + why));
    }
  }
  if (factory == nullptr) return;
  report.Line("services of the factory:");
  for (const Service& service : kServices) {
    const bool created = Creates(factory->CreateInstance(service.id, registry_path.c_str()));
    report.Line("  " + std::to_string(service.id) + " " + service.name + ": " +
                (created ? "created" : "NOT created"));
    if (!created) report.Problem("the factory cannot create service " + std::to_string(service.id));
  }
}

// The cipher key as the INI store reads it under the configuration that
// start names; config is where that chain ends.
void ReportSettings(Report& report, Host& host, const std::string& start,
                    const std::string& config) {
  // Read from the start file, whereas the messages below name config, the end of the chain, where
  // the user has to make the change.
  const CipherKeyEntry key = ReadCipherKey(start);
  const bool default_key = key.state == CipherKeyEntry::State::kAbsent;
  // Tells where the key comes from, not the key itself. A key that is present but unusable still
  // shows as [113] CipherKey, with the problem on the next line.
  report.Line(std::string("cipher key: ") + (default_key ? "the build's default"
                                             : key.state == CipherKeyEntry::State::kUnresolved
                                                 ? "none"
                                                 : "[113] CipherKey"));
  const std::string problem = CipherKeyProblem(key);
  if (!problem.empty()) report.Problem(problem + " (encrypted values are refused)");
  // A warning rather than a problem, so doctor still exits with success on an installation that
  // never set a key.
  if (default_key) {
    report.Warning(
        "the INI store enciphers values with the build's default key, which is public: "
        "encrypted values are only obfuscated until [113] CipherKey is set in " +
        config + " (16 printable ASCII characters, for instance: orvak ini set " + config +
        " 113 CipherKey '<16 characters>')");
  }
  // Counted in the last file of the chain only; 1 gives "entry", 2 gives "entries".
  const int ignored = CountIgnoredCipherKeys(config);
  if (ignored > 0) {
    report.Warning(config + " has " + std::to_string(ignored) + " CipherKey entr" +
                   (ignored == 1 ? "y" : "ies") +
                   " under a second [113] header, which the store ignores: it reads the first "
                   "[113] section only; move the key there");
  }
  const std::string store =
      ReadConfigValue(config, config_names::kRegistrySection, config_names::kRegistryFileKey);
  // Printed only when the entry has a value; a missing one is no problem here.
  if (!store.empty()) report.Line("registry store: [991] File=" + store);
  const RootPathSetting root = ReadRootPath(host);
  report.Line("root path: " + root.path);
  report.Line("  from: " + root.source);
}

void Run(Session& session, const InfoOptions& o) {
  Report report;
  Host& host = session.host();
  report.Line("orvak " ORVAK_VERSION);
  std::string reason;
  // Comes first because the component IDs and the chain are used only once the module is loaded.
  const bool module_loads = host.LoadModule(&reason);
  report.Line("component module: " + host.module_path());
  report.Line("  loads: " + YesNo(module_loads));
  if (!module_loads) {
    report.Problem("the component module cannot be used: " + reason);
    // Without the module nothing can read the chain: the start file only.
    ConfigChain start;
    // A chain of one file with no problem text, so no redirect line appears; the components,
    // cipher key and root path are left out altogether.
    start.files = {host.configuration().file};
    start.file = host.configuration().file;
    ReportConfiguration(report, host.configuration(), start);
  } else {
    std::string ids;
    for (uint32_t id : host.ComponentIds()) ids += " " + std::to_string(id);
    report.Line("  component IDs:" + ids);
    const ConfigChain chain = FollowConfigChain(host.configuration().file);
    ReportConfiguration(report, host.configuration(), chain);
    IComponentFactory* factory = ReportFactory(report, host, chain);
    ReportComponents(report, host, chain.file, factory);
    ReportSettings(report, host, host.configuration().file, chain.file);
  }
  // For info the report ends here, and problems leave the exit code as it was.
  if (!o.doctor) return;
  // Warnings change only the wording: no problems and 2 warnings print "doctor: no problems, 2
  // warning(s) above" and still pass.
  if (report.problems().empty()) {
    report.Line(report.warnings() == 0
                    ? std::string("doctor: everything works")
                    : "doctor: no problems, " + std::to_string(report.warnings()) +
                          " warning(s) above");
    return;
  }
  report.Line("doctor: " + std::to_string(report.problems().size()) + " problem(s)");
  // Set on the session instead of thrown, so the whole report is out before the failure counts.
  session.exit_code = kExitFailure;
}

}  // namespace

void AddInfoCommands(CLI::App& app, Session& session) {
  // Passed in empty; AddCommand fills it, giving each of the two commands its own options although
  // both run the same function.
  std::shared_ptr<InfoOptions> o;
  AddCommand(&app, session, "info",
             "the configuration and how it was found, the modules, each component and service, "
             "the root path",
             Run, o);
  std::shared_ptr<InfoOptions> d;
  AddCommand(&app, session, "doctor", "as info, and exit 1 when anything is broken", Run, d);
  // Must follow AddCommand, since d points to nothing before it. Run sees the flag later, when the
  // command executes.
  d->doctor = true;
}

}  // namespace orvak::cli
