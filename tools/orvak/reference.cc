/*
 * Turns orvak's CLI11 command tree into a man page or a bash, zsh or fish completion script, each
 * returned as one string. Collect flattens the tree into a list of entries, parents ahead of their
 * children, and the public functions work from that list; the man page adds the shared help texts.
 * The three scripts share one method: they rebuild the command path from the words already typed,
 * passing over option values, and then offer what the entry for that path holds. Entries keep
 * their text raw, and escaping happens where text is pasted into its target.
 */
#include "reference.h"

#include <string_view>
#include <vector>

#include "help_texts.h"

namespace orvak::cli {

namespace {

// Collect puts short names before long ones, and ManPage relies on that order when it looks at the
// last name to find --help.
struct OptionEntry {
  std::vector<std::string> names;  // "-n", "--lines"
  std::string value;               // what it takes ("" for a flag)
  std::string description;
};

struct ArgumentEntry {
  std::string name;  // "FILE", "LINE..."
  std::string description;
  // Synopsis puts the name in brackets when this is false.
  bool required;
};

// One command or group, named by its words after "orvak" ("" for orvak
// itself, "ini get" for a command).
struct CommandEntry {
  std::string path;
  std::string description;
  std::vector<std::string> commands;  // the words of its subcommands
  // Runs parallel to commands: index i in both is the same subcommand, and the zsh and fish
  // scripts read them together.
  std::vector<std::string> command_descriptions;
  std::vector<ArgumentEntry> arguments;
  std::vector<OptionEntry> options;
};

// Appends the entry for app and then, depth first, those of its subcommands. The path grows by one
// word per level: "" for orvak, then "ini", then "ini get".
void Collect(const CLI::App& app, const std::string& path, std::vector<CommandEntry>& out) {
  CommandEntry entry;
  entry.path = path;
  entry.description = app.get_description();
  for (const CLI::Option* option : app.get_options()) {
    // An option with no dashed name is purely positional and is listed as an argument. One that
    // has both kinds of name counts as an option.
    if (!option->nonpositional()) {
      std::string name = option->get_name(true);
      if (option->get_expected_max() > 1) name += "...";
      entry.arguments.push_back({name, option->get_description(), option->get_required()});
      continue;
    }
    OptionEntry named;
    for (const std::string& name : option->get_snames()) named.names.push_back("-" + name);
    for (const std::string& name : option->get_lnames()) named.names.push_back("--" + name);
    // CLI11 gives a flag a type size of 0, so its value stays empty. The completions take an empty
    // value to mean that no word follows the option.
    if (option->get_type_size() != 0) named.value = option->get_type_name();
    named.description = option->get_description();
    entry.options.push_back(named);
  }
  // With an empty filter CLI11 returns the subcommands as defined; without an argument it would
  // return those parsed from a command line, and nothing is parsed here.
  const std::vector<const CLI::App*> subcommands = app.get_subcommands({});
  for (const CLI::App* sub : subcommands) {
    entry.commands.push_back(sub->get_name());
    entry.command_descriptions.push_back(sub->get_description());
  }
  // Added before the recursion, so orvak itself is the first entry and a group's heading in the
  // man page precedes its commands.
  out.push_back(entry);
  for (const CLI::App* sub : subcommands) {
    Collect(*sub, path.empty() ? sub->get_name() : path + " " + sub->get_name(), out);
  }
}

std::vector<CommandEntry> Commands(const CLI::App& app) {
  std::vector<CommandEntry> commands;
  Collect(app, "", commands);
  return commands;
}

// The search resumes after the inserted text, because a replacement may contain what it replaces:
// a quote becomes '\'' and would otherwise be found again without end. from must not be empty, as
// an empty string matches everywhere.
std::string Replace(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string Join(const std::vector<std::string>& words, const std::string& separator) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : separator) + word;
  return text;
}

// ---- the man page ----

// Text as roff shows it: backslashes and hyphens escaped, no line that
// starts with a control character.
std::string Roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    // \& prints nothing but takes the first column, so a dot or quote that follows the newline is
    // read as text. The first line has no newline before it and is handled at the return.
    if (c == '\n') out += "\\&";
  }
  return (out.empty() || (out[0] != '.' && out[0] != '\'')) ? out : "\\&" + out;
}

// The font escapes are added around text that has already been through Roff, since escaping them
// too would print them. Names -n and --lines become \fB\-n\fR, \fB\-\-lines\fR.
std::string RoffOption(const OptionEntry& option) {
  std::vector<std::string> names;
  for (const std::string& name : option.names) names.push_back("\\fB" + Roff(name) + "\\fR");
  std::string text = Join(names, ", ");
  if (!option.value.empty()) text += " \\fI" + Roff(option.value) + "\\fR";
  return text;
}

void ManOptions(std::string& page, const CommandEntry& command) {
  for (const ArgumentEntry& argument : command.arguments) {
    // .TP takes the next input line as the tag and what follows as the indented body, so the name
    // has to stay on one line.
    page += ".TP\n\\fI" + Roff(argument.name) + "\\fR\n" + Roff(argument.description) + "\n";
  }
  for (const OptionEntry& option : command.options) {
    page += ".TP\n" + RoffOption(option) + "\n" + Roff(option.description) + "\n";
  }
}

// Returns plain text, which the caller still has to pass through Roff. A command "ini get" with
// options, a required FILE and an optional KEY would give "orvak ini get [OPTIONS] FILE [KEY]".
std::string Synopsis(const CommandEntry& command) {
  std::string text = "orvak " + command.path;
  if (!command.options.empty()) text += " [OPTIONS]";
  for (const ArgumentEntry& argument : command.arguments) {
    text += argument.required ? " " + argument.name : " [" + argument.name + "]";
  }
  return text;
}

}  // namespace

std::string ManPage(const CLI::App& app) {
  const std::vector<CommandEntry> commands = Commands(app);
  const CommandEntry& top = commands.front();
  std::string page;
  page += ".\\\" orvak(1), made from orvak's command definitions.\n";
  page += ".TH ORVAK 1 \"\" \"orvak " ORVAK_VERSION "\" \"User Commands\"\n";
  page += ".SH NAME\norvak \\- " + Roff(help::kSummary) + "\n";
  page += ".SH SYNOPSIS\n.B orvak\n[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGUMENTS\\fR]\n";
  page += ".SH DESCRIPTION\n" + Roff(help::kDescription) + "\n.PP\n" + Roff(help::kNames) + "\n";
  page += ".SH OPTIONS\n";
  ManOptions(page, top);
  page += ".SH COMMANDS\n";
  for (const CommandEntry& command : commands) {
    // orvak itself is covered by the sections above. A group gets only a heading and its
    // description here; its commands follow as later entries.
    if (command.path.empty() || !command.commands.empty()) {
      if (!command.path.empty()) {
        page += ".SS \"orvak " + Roff(command.path) + "\"\n" + Roff(command.description) + "\n";
      }
      continue;
    }
    // A command of orvak itself heads its own part, as each group does.
    if (command.path.find(' ') == std::string::npos) {
      page += ".SS \"orvak " + Roff(command.path) + "\"\n";
    }
    page += ".TP\n.B \"" + Roff(Synopsis(command)) + "\"\n" + Roff(command.description) + "\n";
    // .RS indents the arguments and options under their command until .RE; the two must stay
    // paired or later commands drift to the right.
    page += ".RS\n";
    for (const ArgumentEntry& argument : command.arguments) {
      page += ".TP\n\\fI" + Roff(argument.name) + "\\fR\n" + Roff(argument.description) + "\n";
    }
    for (const OptionEntry& option : command.options) {
      // Left out for each command because one sentence after the loop covers them all.
      if (option.names.back() == "--help") continue;
      page += ".TP\n" + RoffOption(option) + "\n" + Roff(option.description) + "\n";
    }
    page += ".RE\n";
  }
  page += ".PP\nEvery command takes \\fB\\-h\\fR, \\fB\\-\\-help\\fR.\n";
  page += ".SH \"EXIT STATUS\"\n" + Roff(help::kExitCodes) + "\n";
  page += ".SH ENVIRONMENT\n";
  for (const help::Entry& entry : help::kEnvironment) {
    page += ".TP\n.B " + Roff(entry.name) + "\n" + Roff(entry.text) + "\n";
  }
  page += ".SH FILES\n";
  for (const help::Entry& entry : help::kFiles) {
    page += ".TP\n.I " + Roff(entry.name) + "\n" + Roff(entry.text) + "\n";
  }
  return page;
}

namespace {

// ---- the completions ----

// Shell case patterns "<path>|<word>" for the words that open a command
// and for the options that take a value.
std::string CommandPatterns(const std::vector<CommandEntry>& commands) {
  // For the group "ini" with its command "get" this yields '|ini' | 'ini|get'. The quotes make the
  // inner bar part of the text, while the bare one separates alternatives.
  std::vector<std::string> patterns;
  for (const CommandEntry& command : commands) {
    for (const std::string& word : command.commands) {
      patterns.push_back("'" + command.path + "|" + word + "'");
    }
  }
  return Join(patterns, " | ");
}

// Each spelling of an option becomes its own pattern, such as 'text head|-n', so the same name can
// take a value in one command and be a flag in another. Bash and zsh need " | " between patterns,
// fish a space.
std::string ValuePatterns(const std::vector<CommandEntry>& commands, const char* separator) {
  std::vector<std::string> patterns;
  for (const CommandEntry& command : commands) {
    for (const OptionEntry& option : command.options) {
      if (option.value.empty()) continue;
      for (const std::string& name : option.names)
        patterns.push_back("'" + command.path + "|" + name + "'");
    }
  }
  return Join(patterns, separator);
}

std::vector<std::string> OptionNames(const CommandEntry& command) {
  std::vector<std::string> names;
  for (const OptionEntry& option : command.options)
    names.insert(names.end(), option.names.begin(), option.names.end());
  return names;
}

// A description in one shell-quoted word: single quotes, and within it ':'
// escaped for zsh's _describe.
std::string ZshItem(const std::string& name, const std::string& description) {
  // The name's colons are escaped before the separating colon is added, so that _describe splits
  // at the right one. Quotes come last, over the whole word: each closes the string, adds an
  // escaped quote and reopens it. Name a:b with description it's gives 'a\:b:it'\''s'.
  const std::string text = Replace(Replace(name, ":", "\\:") + ":" + description, "'", "'\\''");
  return "'" + text + "'";
}

std::string FishQuoted(const std::string& text) {
  // Backslashes are doubled first; in the other order, those added before quotes would be doubled
  // too and the quote would end the string.
  return "'" + Replace(Replace(text, "\\", "\\\\"), "'", "\\'") + "'";
}

// How bash and zsh name the words typed so far, and what they do when the
// word being typed is the value of an option.
struct ShellWords {
  // Bash counts its words from 0 and zsh from 1, with orvak as the first word in both, so this is
  // 1 for bash and 2 for zsh.
  const char* first;         // the index of the first word after orvak
  const char* current;       // the index of the word being typed
  const char* word;          // the word at index i
  const char* previous;      // the word before the one being typed
  const char* value_action;  // what to complete for an option's value
};

// Shell lines that read the words typed so far into $command_path (the
// words that name a group or command, "ini get"), passing over the word
// after an option that takes one; then the value of such an option is left
// to value_action.
std::string PathScan(const std::vector<CommandEntry>& commands, const ShellWords& shell) {
  // Traced for "orvak text head -n 5 fi": "|text" sets the path to text, "text|head" makes it
  // "text head", and "text head|-n" is a value pattern, so the extra i++ passes over 5. The loop
  // stops before fi, the word being typed. File names match no pattern and leave the path alone.
  // The second case then checks whether the word just before the cursor is an option waiting for
  // its value.
  const std::string values = ValuePatterns(commands, " | ");
  return std::string("  local command_path='' word i\n") + "  for ((i = " + shell.first + "; i < " +
         shell.current + "; i++)); do\n" + "    word=" + shell.word + "\n" +
         "    case \"$command_path|$word\" in\n" + "      " + values + ") ((i++)) ;;\n" + "      " +
         CommandPatterns(commands) + ") command_path=${command_path:+$command_path }$word ;;\n" +
         "    esac\n" + "  done\n" + "  case \"$command_path|" + shell.previous + "\" in\n" +
         "    " + values + ") " + shell.value_action + " ;;\n" + "  esac\n";
}

}  // namespace

std::string BashCompletion(const CLI::App& app) {
  const std::vector<CommandEntry> commands = Commands(app);
  // An empty COMPREPLY is how this script asks for file names: "complete -o default" then falls
  // back to readline's own completion. That serves both option values and the arguments of a
  // command.
  std::string script =
      "# bash completion for orvak, made from its command definitions.\n"
      "_orvak() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} commands='' options=''\n" +
      PathScan(commands, {"1", "COMP_CWORD", "${COMP_WORDS[i]}", "${COMP_WORDS[COMP_CWORD-1]}",
                          "COMPREPLY=(); return"}) +
      "  case \"$command_path\" in\n";
  for (const CommandEntry& command : commands) {
    // The lists are split at spaces by compgen and stand in single quotes without escaping, so
    // command and option names must contain neither spaces nor quotes.
    script += "    '" + command.path + "') commands='" + Join(command.commands, " ") +
              "' options='" + Join(OptionNames(command), " ") + "' ;;\n";
  }
  // A leading dash selects options. Otherwise a group offers its subcommands, and a command
  // without any leaves the reply empty.
  script +=
      "  esac\n"
      "  if [[ $cur == -* ]]; then\n"
      "    mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")\n"
      "  elif [[ -n $commands ]]; then\n"
      "    mapfile -t COMPREPLY < <(compgen -W \"$commands\" -- \"$cur\")\n"
      "  else\n"
      "    COMPREPLY=()\n"
      "  fi\n"
      "}\n"
      "complete -o default -F _orvak orvak\n";
  return script;
}

std::string ZshCompletion(const CLI::App& app) {
  const std::vector<CommandEntry> commands = Commands(app);
  // zsh's completion system looks for #compdef on the first line of the file, so nothing may come
  // before it.
  std::string script =
      "#compdef orvak\n"
      "# zsh completion for orvak, made from its command definitions.\n"
      "_orvak() {\n"
      "  local -a commands options\n" +
      PathScan(commands, {"2", "CURRENT", "${words[i]}", "${words[CURRENT-1]}", "_files; return"}) +
      "  case \"$command_path\" in\n";
  for (const CommandEntry& command : commands) {
    std::vector<std::string> items;
    for (size_t i = 0; i < command.commands.size(); ++i)
      items.push_back(ZshItem(command.commands[i], command.command_descriptions[i]));
    std::vector<std::string> options;
    for (const OptionEntry& option : command.options) {
      // Each spelling is an item of its own with the same description, so -n and --lines can both
      // be offered.
      for (const std::string& name : option.names)
        options.push_back(ZshItem(name, option.description));
    }
    script += "    '" + command.path + "')\n      commands=(" + Join(items, " ") +
              ")\n      options=(" + Join(options, " ") + ") ;;\n";
  }
  // The closing call is needed because zsh autoloads the file as the function: the first
  // completion runs this text, which defines the real _orvak and must then call it.
  script +=
      "  esac\n"
      "  if [[ $PREFIX == -* ]]; then\n"
      "    _describe -t options 'option' options\n"
      "  elif (( ${#commands} )); then\n"
      "    _describe -t commands 'command' commands\n"
      "  else\n"
      "    _files\n"
      "  fi\n"
      "}\n"
      "_orvak \"$@\"\n";
  return script;
}

std::string FishCompletion(const CLI::App& app) {
  const std::vector<CommandEntry> commands = Commands(app);
  // __orvak_command_path does the work of PathScan in fish, where the for loop has no index to
  // advance, so skip marks the next word as an option's value. The words come from before the
  // cursor, without orvak itself. __orvak_at succeeds when the path equals its argument. The final
  // "complete -e" drops completions already defined for orvak, so loading the script again adds no
  // duplicates.
  std::string script =
      "# fish completion for orvak, made from its command definitions.\n"
      "function __orvak_command_path\n"
      "    set -l command_path ''\n"
      "    set -l skip 0\n"
      "    for word in (commandline -opc)[2..-1]\n"
      "        if test $skip = 1\n"
      "            set skip 0\n"
      "            continue\n"
      "        end\n"
      "        switch \"$command_path|$word\"\n"
      "            case " +
      ValuePatterns(commands, " ") +
      "\n"
      "                set skip 1\n"
      "            case " +
      Replace(CommandPatterns(commands), " | ", " ") +
      "\n"
      "                set command_path (string trim -- \"$command_path $word\")\n"
      "        end\n"
      "    end\n"
      "    echo $command_path\n"
      "end\n"
      "function __orvak_at\n"
      "    set -l command_path (__orvak_command_path)\n"
      "    test \"$command_path\" = \"$argv[1]\"\n"
      "end\n"
      "complete -c orvak -e\n";
  for (const CommandEntry& command : commands) {
    // The path is quoted inside the condition and the condition quoted again, because fish
    // evaluates it later: "ini get" must still arrive as one argument, and the empty path of orvak
    // itself as an empty one.
    const std::string condition = "-n " + FishQuoted("__orvak_at '" + command.path + "'");
    for (size_t i = 0; i < command.commands.size(); ++i) {
      // -f turns off file names where subcommands are offered. A command without subcommands gets
      // no such line, so its arguments can still complete as files.
      script += "complete -c orvak " + condition + " -f -a " + FishQuoted(command.commands[i]) +
                " -d " + FishQuoted(command.command_descriptions[i]) + "\n";
    }
    for (const OptionEntry& option : command.options) {
      script += "complete -c orvak " + condition;
      for (const std::string& name : option.names) {
        // fish wants names without dashes: --lines becomes "-l lines" and -n becomes "-s n". Both
        // go on one complete line and share its description.
        script += name.rfind("--", 0) == 0 ? " -l " + name.substr(2) : " -s " + name.substr(1);
      }
      // -r tells fish that the option needs a value, so the next word is completed as that value.
      if (!option.value.empty()) script += " -r";
      script += " -d " + FishQuoted(option.description) + "\n";
    }
  }
  return script;
}

}  // namespace orvak::cli
