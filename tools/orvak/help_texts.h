// Texts that orvak's --help, its man page and its completions share with
// the command definitions, so that each is written once.
#ifndef ORVAK_TOOLS_ORVAK_HELP_TEXTS_H_
#define ORVAK_TOOLS_ORVAK_HELP_TEXTS_H_

namespace orvak::cli::help {

// A phrase without a capital or full stop, unlike the texts below, which are whole sentences.
constexpr char kSummary[] = "the command-line host of the OrvUtil module";

constexpr char kDescription[] =
    "orvak edits INI files safely, encrypted values included, and manages files and "
    "directories with a trash, through the components of the OrvUtil module: the INI store "
    "(113), the file-system component (178) and the text file component (183). It loads the "
    "module and its factory module as any host does.";

// The codes of compare are the ones Compare and ReportEquality produce, so a change to either side
// has to be made in both places.
constexpr char kExitCodes[] =
    "Exit codes: 0 success; 1 failure (compare: different); 2 wrong command line "
    "(compare: cannot compare).";

constexpr char kNames[] =
    "Names are relative to the current directory. Without --config orvak uses Orvak.ini "
    "beside it, else the installed one.";

// Both pointers refer to string literals, which last as long as the program, so the tables need no
// construction or cleanup.
struct Entry {
  const char* name;
  const char* text;
};

// A default is part of the text only; changing it here does not change what the program does.
constexpr Entry kEnvironment[] = {
    {"ORVAK_DEBUG_OUTPUT",
     "where the modules' error reports go: stderr, or a file they are appended to; unset or "
     "off: nowhere"},
    {"TMPDIR", "the directory of temporary files (default /tmp)"},
    {"XDG_DATA_HOME", "holds the trash of fs delete --trash (default ~/.local/share)"},
};

// The order matches DefaultModulePath, which also looks beside orvak before the installed
// directory.
constexpr Entry kFiles[] = {
    {"Orvak.ini",
     "the configuration: beside orvak, else in the installed module directory; it names the "
     "modules, the cipher key ([113] CipherKey), the registry store and the logs"},
};

}  // namespace orvak::cli::help

#endif  // ORVAK_TOOLS_ORVAK_HELP_TEXTS_H_
