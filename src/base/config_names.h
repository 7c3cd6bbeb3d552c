// The names of the configuration (Orvak.ini) and of the registry values that
// both modules and their hosts read: one spelling for each, so a reader and
// a writer, or a module and the host explaining it, cannot drift apart.
// Sections and keys are matched without regard to ASCII case.
#ifndef ORVAK_BASE_CONFIG_NAMES_H_
#define ORVAK_BASE_CONFIG_NAMES_H_

namespace orvak::config_names {

// The configuration a module reads when it is named none, beside the host
// executable.
inline constexpr char kDefaultFileName[] = "Orvak.ini";

// [Redirect] Path: the configuration lives in another file.
inline constexpr char kRedirectSection[] = "Redirect";
inline constexpr char kRedirectPathKey[] = "Path";

// [<component ID>] DLL: the module that creates the component; a relative
// one is found under [DefaultValue] DllPath, or beside the configuration
// when the section's NotUseDefaultDllPath begins with '1'.
inline constexpr char kModuleKey[] = "DLL";
inline constexpr char kOwnDirectoryKey[] = "NotUseDefaultDllPath";
inline constexpr char kDefaultsSection[] = "DefaultValue";
inline constexpr char kModuleDirectoryKey[] = "DllPath";

// The sections of the components and services that have settings.
inline constexpr char kFactorySection[] = "361";
inline constexpr char kIniStoreSection[] = "113";
inline constexpr char kRegistrySection[] = "991";

// [113] CipherKey: the INI store's cipher key.
inline constexpr char kCipherKeyKey[] = "CipherKey";
// [991] File: the Linux registry store.
inline constexpr char kRegistryFileKey[] = "File";
// [Writers] LockWaitMs: how long a writer waits for a taken lock.
inline constexpr char kWritersSection[] = "Writers";
inline constexpr char kLockWaitKey[] = "LockWaitMs";

// [Log] and [Log.<ID>]: DebugLevels, FileLevels and File of the log.
inline constexpr char kLogSection[] = "Log";
inline constexpr char kLogComponentSectionPrefix[] = "Log.";
inline constexpr char kDebugLevelsKey[] = "DebugLevels";
inline constexpr char kFileLevelsKey[] = "FileLevels";
inline constexpr char kLogFileKey[] = "File";

// The registry value the root path comes from: key orvak_rootpath, value
// orvak_rootpath_data.
inline constexpr char kRootPathKey[] = "orvak_rootpath";
inline constexpr char kRootPathValue[] = "orvak_rootpath_data";

}  // namespace orvak::config_names

#endif  // ORVAK_BASE_CONFIG_NAMES_H_
