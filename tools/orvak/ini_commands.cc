// orvak ini: values and sections of INI files through the INI store (113).
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "config_reader.h"
#include "orvak/factory.h"
#include "orvak/ids.h"
#include "orvak/ini_store.h"
#include "reasons.h"
#include "session.h"

namespace orvak::cli {

namespace {

// The longest value the store keeps: its working buffers hold 1023
// characters; a ciphertext of at most 511 bytes is a value of at most 480.
constexpr size_t kMaxPlainText = 1023;
constexpr size_t kMaxEncryptedValue = 480;

struct IniOptions {
  std::string file, section, key, value;
  std::string file2, section2;
  bool encrypt = false;
  bool cache = false;
  bool as_int = false;
  bool as_uint = false;
  bool value_stdin = false;
  bool allow_empty = false;
  bool json = false;
  bool values = false;
  bool keep_header = false;
  CLI::Option* default_option = nullptr;
  CLI::Option* value_option = nullptr;
  std::string default_value;

  void ResolveNames() {
    file = FromCommandLine(file);
    file2 = FromCommandLine(file2);
  }
};

using Options = std::shared_ptr<IniOptions>;

std::string Where(const IniOptions& o) { return "[" + o.section + "] of " + o.file; }

std::string TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string();
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// Names as the store matches them: ignoring case and blanks around them.
bool SameName(std::string_view a, std::string_view b) {
  const std::string x = TrimBlanks(a);
  const std::string y = TrimBlanks(b);
  return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char p, char q) {
           return tolower(static_cast<unsigned char>(p)) == tolower(static_cast<unsigned char>(q));
         });
}

// A store with the modes asked for and the file and section selected.
Owned<IIniStore> OpenStore(Session& session, const IniOptions& o) {
  Owned<IIniStore> store = session.host().Create<IIniStore>(ID_INI_STORE);
  store->SetEncrypt(o.encrypt ? 1 : 0);
  store->SetCacheMode(o.cache ? 1 : 0);
  if (store->SetFileSection(o.file.c_str(), o.section.c_str()) == 0) {
    Fail(o.file + ": the store cannot select it (a full path of at most 259 characters)");
  }
  return store;
}

Owned<IIniStore> PlainStore(Session& session) {
  return session.host().Create<IIniStore>(ID_INI_STORE);
}

[[noreturn]] void FailWriting(const std::string& what, const std::string& file) {
  const std::string problem = ReplaceProblem(file);
  Fail(what + ": " + (problem.empty() ? "the store refused to write " + file : problem));
}

// Ends work on a cached file; the write-back must succeed.
void CloseCached(IIniStore& store, const IniOptions& o) {
  if (o.cache && store.CloseFile() == 0) FailWriting("cannot write " + o.file + " back", o.file);
}

std::string CipherKeyProblem(Session& session) {
  return cli::CipherKeyProblem(session.configuration().file);
}

// A record as a user means it: the store lists comment lines (no '=', or a
// key beginning with ';') as records too.
bool IsRecord(const KeyValueRecord& record) {
  return record.key[0] != '\0' && record.key[0] != ';';
}

std::vector<KeyValueRecord> ListRecords(IIniStore& store, const std::string& file,
                                        const std::string& section) {
  std::vector<KeyValueRecord> records(store.EnumKeys(file.c_str(), section.c_str(), nullptr, 0));
  if (!records.empty()) {
    records.resize(store.EnumKeys(file.c_str(), section.c_str(), records.data(),
                                  static_cast<int32_t>(records.size())));
  }
  records.erase(std::remove_if(records.begin(), records.end(),
                               [](const KeyValueRecord& r) { return !IsRecord(r); }),
                records.end());
  return records;
}

// Every header of the file, in file order, as often as it occurs.
std::vector<std::string> ListSections(IIniStore& store, const std::string& file) {
  std::vector<SectionNameRecord> records(store.EnumSections(file.c_str(), nullptr, 0));
  if (!records.empty()) {
    records.resize(
        store.EnumSections(file.c_str(), records.data(), static_cast<int32_t>(records.size())));
  }
  std::vector<std::string> names;
  for (const SectionNameRecord& record : records) names.emplace_back(record.name);
  return names;
}

bool HasSection(IIniStore& store, const std::string& file, const std::string& section) {
  const std::vector<std::string> names = ListSections(store, file);
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& name) { return SameName(name, section); });
}

void RequireSection(IIniStore& store, const std::string& file, const std::string& section,
                    int exit_code = kExitFailure) {
  if (!HasSection(store, file, section)) {
    throw CommandError(exit_code, "no section [" + section + "] in " + file);
  }
}

// A key or section the file could hold but no reader could name: Windows'
// profile functions write "=value" and "[]" lines for them.
void RequireNames(const IniOptions& o) {
  const std::string prefix = "cannot store '" + o.key + "' in " + Where(o) + ": ";
  if (o.key.empty()) Fail(prefix + "the key is empty");
  if (TrimBlanks(o.section).empty()) Fail(prefix + "the section name is empty");
}

// The store answers a refused write with 0 alone; this says which rule of
// the store the arguments break, checked in the store's own order, and
// else what the system says about the file.
[[noreturn]] void ExplainRefusedWrite(Session& session, const IniOptions& o) {
  const std::string prefix = "cannot store '" + o.key + "' in " + Where(o) + ": ";
  const auto has_break = [](const std::string& t) {
    return t.find_first_of("\r\n") != std::string::npos;
  };
  if (has_break(o.key)) Fail(prefix + "the key contains a line break");
  if (has_break(o.value)) Fail(prefix + "the value contains a line break");
  if (o.encrypt) {
    const std::string problem = CipherKeyProblem(session);
    if (!problem.empty()) Fail(prefix + "encryption is refused: " + problem);
    if (o.value.size() > kMaxEncryptedValue) {
      Fail(prefix + "the value is " + std::to_string(o.value.size()) +
           " bytes; encrypted values hold at most " + std::to_string(kMaxEncryptedValue));
    }
  } else {
    if (o.key.find('=') != std::string::npos || o.key.rfind('[', 0) == 0 ||
        o.key.rfind(';', 0) == 0) {
      Fail(prefix + "an INI key cannot contain '=' or begin with '[' or ';'");
    }
    if (o.key.size() > kMaxPlainText) Fail(prefix + "the key is longer than 1023 bytes");
    if (o.value.size() > kMaxPlainText) {
      Fail(prefix + "the value is " + std::to_string(o.value.size()) + " bytes; at most 1023");
    }
  }
  FailWriting(prefix.substr(0, prefix.size() - 2), o.file);
}

// A key that is not there: a missing section is told apart from a missing
// key, and a refused cipher key from both.
[[noreturn]] void KeyNotFound(Session& session, const IniOptions& o) {
  if (o.encrypt) {
    const std::string problem = CipherKeyProblem(session);
    if (!problem.empty()) Fail("cannot read encrypted values: " + problem);
  }
  RequireSection(*PlainStore(session), o.file, o.section);
  Fail("key '" + o.key + "' not found in " + Where(o));
}

// A key as the file holds it under encryption: the hex digest of the
// factory's hash service, as the store makes it.
std::string StoredKey(Session& session, const IniOptions& o) {
  if (!o.encrypt) return o.key;
  Owned<IHashService> hash = session.host().CreateService<IHashService>(ID_HASH_SERVICE);
  uint8_t digest[16] = {};
  hash->HashData(digest, o.key.data(), static_cast<int32_t>(o.key.size()));
  std::string hex;
  for (uint8_t byte : digest) {
    static const char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

// The value of KEY as the file holds it (its ciphertext under encryption).
std::string StoredValue(Session& session, const IniOptions& o) {
  Owned<IIniStore> store = PlainStore(session);
  if (store->SetFileSection(o.file.c_str(), o.section.c_str()) == 0) return std::string();
  std::vector<char> value(2048, '\0');
  store->ReadString(StoredKey(session, o).c_str(), value.data(), static_cast<int32_t>(value.size()),
                    "");
  return value.data();
}

// What the store holds for an empty value under encryption. Encryption is
// deterministic, so it is the same text wherever it is stored. It is made
// in the cache of a name below the INI file, which cannot exist (nothing
// is loaded) and is never written back. "" when it cannot be made.
std::string EmptyValueCiphertext(Session& session, const IniOptions& o) {
  Owned<IIniStore> scratch = PlainStore(session);
  scratch->SetEncrypt(1);
  scratch->SetCacheMode(1);
  const std::string nowhere = o.file + Separator() + "empty.ini";
  KeyValueRecord record = {};
  if (scratch->SetFileSection(nowhere.c_str(), "empty") == 0 ||
      scratch->WriteString("empty", "") == 0 ||
      scratch->EnumKeys(nowhere.c_str(), "empty", &record, 1) != 1) {
    return std::string();
  }
  return record.value;
}

// An encrypted value that reads as empty is an empty value, or one the
// store could not decipher (another cipher key, a damaged text), which it
// delivers as empty too.
void RequireDeciphered(Session& session, const IniOptions& o) {
  const std::string empty = EmptyValueCiphertext(session, o);
  if (!empty.empty() && SameName(StoredValue(session, o), empty)) return;
  Fail("the value of '" + o.key + "' in " + Where(o) +
       " cannot be decrypted (wrong key or damaged value)");
}

// The text of a typed read when it is a whole number that fits; the store
// itself reads "12abc" as 12 and "Ann" as 0, which a user must not take
// for the value.
std::string TypedValue(const std::string& text, const IniOptions& o, const std::string& what) {
  long long number = 0;
  const bool fits = o.as_int ? ParseWholeNumber(text, INT32_MIN, INT32_MAX, &number)
                             : ParseWholeNumber(text, 0, UINT32_MAX, &number);
  if (!fits) {
    Fail(what + " is not a whole number from " +
         (o.as_int ? "-2147483648 to 2147483647" : "0 to 4294967295") + ": '" + text + "'");
  }
  return std::to_string(number);
}

void Get(Session& session, const IniOptions& o) {
  const bool has_default = o.default_option->count() > 0;
  // A bad default is a wrong command line, whether it is needed or not.
  if (has_default && o.as_int) ParseInt32(o.default_value, "--default");
  if (has_default && o.as_uint) ParseUInt32(o.default_value, "--default");
  const std::string problem = ReadProblem(o.file);
  if (!problem.empty()) {
    // As with git config --default: a file that is not there holds no key.
    if (has_default && !PathExists(o.file)) return WriteOut(o.default_value + "\n");
    Fail("cannot read " + o.file + ": " + problem);
  }
  Owned<IIniStore> store = OpenStore(session, o);
  // Room for the longest value the store delivers (1023) and more.
  std::vector<char> value(2048, '\0');
  if (store->ReadString(o.key.c_str(), value.data(), static_cast<int32_t>(value.size()), "") == 0) {
    if (!has_default) KeyNotFound(session, o);
    return WriteOut(o.default_value + "\n");
  }
  const std::string text = value.data();
  if (o.encrypt && text.empty()) RequireDeciphered(session, o);
  if (o.as_int || o.as_uint) {
    return WriteOut(TypedValue(text, o, "the value of '" + o.key + "' in " + Where(o)) + "\n");
  }
  WriteOut(text + "\n");
}

void Set(Session& session, IniOptions o) {
  if (o.value_option->count() == 0 && !o.value_stdin)
    FailUsage("ini set: VALUE or --value-stdin is required");
  if (o.value_stdin) {
    o.value = FirstLine(ReadStandardInput());
    // An empty line from a failed command must not wipe a stored secret.
    if (o.value.empty() && !o.allow_empty) {
      FailUsage("ini set: standard input holds no value (--allow-empty stores an empty one)");
    }
  }
  RequireNames(o);
  Owned<IIniStore> store = OpenStore(session, o);
  int32_t stored = 0;
  if (o.as_int) {
    stored = store->WriteInt(o.key.c_str(), ParseInt32(o.value, "VALUE"));
  } else if (o.as_uint) {
    stored = store->WriteUInt(o.key.c_str(), ParseUInt32(o.value, "VALUE"));
  } else {
    stored = store->WriteString(o.key.c_str(), o.value.c_str());
  }
  if (stored == 0) ExplainRefusedWrite(session, o);
  CloseCached(*store, o);
}

// Only the cache can delete a key: the file is loaded, the key removed and
// the file written back.
void Delete(Session& session, IniOptions o) {
  RequireReadable(o.file);
  o.cache = true;
  const std::string stored_key = StoredKey(session, o);
  Owned<IIniStore> store = OpenStore(session, o);
  if (store->DeleteKey(nullptr, nullptr, stored_key.c_str()) == 0) KeyNotFound(session, o);
  CloseCached(*store, o);
}

void Keys(Session& session, const IniOptions& o) {
  RequireReadable(o.file);
  Owned<IIniStore> store = PlainStore(session);
  RequireSection(*store, o.file, o.section);
  const std::vector<KeyValueRecord> records = ListRecords(*store, o.file, o.section);
  if (o.json) {
    nlohmann::json list = nlohmann::json::array();
    for (const KeyValueRecord& r : records) list.push_back({{"key", r.key}, {"value", r.value}});
    return PrintJson(list);
  }
  for (const KeyValueRecord& r : records) {
    WriteOut(o.values ? std::string(r.key) + "=" + r.value + "\n" : std::string(r.key) + "\n");
  }
}

// Every record of the file as section.key=value. A section whose header
// occurs again is listed once, with the records a read finds: those under
// its first header.
void List(Session& session, const IniOptions& o) {
  RequireReadable(o.file);
  Owned<IIniStore> store = PlainStore(session);
  std::vector<std::string> sections;
  for (const std::string& name : ListSections(*store, o.file)) {
    if (std::none_of(sections.begin(), sections.end(),
                     [&](const std::string& seen) { return SameName(seen, name); })) {
      sections.push_back(name);
    }
  }
  nlohmann::json list = nlohmann::json::array();
  for (const std::string& section : sections) {
    for (const KeyValueRecord& r : ListRecords(*store, o.file, section)) {
      if (o.json) {
        list.push_back({{"section", section}, {"key", r.key}, {"value", r.value}});
      } else {
        WriteOut(section + "." + r.key + "=" + r.value + "\n");
      }
    }
  }
  if (o.json) PrintJson(list);
}

void Sections(Session& session, const IniOptions& o) {
  RequireReadable(o.file);
  const std::vector<std::string> names = ListSections(*PlainStore(session), o.file);
  if (o.json) return PrintJson(names);
  for (const std::string& name : names) WriteOut(name + "\n");
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return a == b ||
         std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), error);
}

void CopySection(Session& session, const IniOptions& o) {
  RequireReadable(o.file);
  const std::string what = "cannot copy " + Where(o) + " to [" + o.section2 + "] of " + o.file2;
  Owned<IIniStore> store = PlainStore(session);
  RequireSection(*store, o.file, o.section);
  if (TrimBlanks(o.section2).empty()) Fail(what + ": the section name is empty");
  // The store empties the target first: a section copied onto itself would
  // be lost.
  if (SameFile(o.file, o.file2) && SameName(o.section, o.section2)) {
    Fail(what + ": it is the same section");
  }
  if (store->CopySection(o.file.c_str(), o.section.c_str(), o.file2.c_str(), o.section2.c_str()) ==
      0) {
    FailWriting(what, o.file2);
  }
}

void DeleteSection(Session& session, const IniOptions& o) {
  RequireReadable(o.file);
  Owned<IIniStore> store = PlainStore(session);
  RequireSection(*store, o.file, o.section);
  if (store->DeleteSection(o.file.c_str(), o.section.c_str(), o.keep_header ? 0 : 1) == 0) {
    FailWriting("cannot delete " + Where(o), o.file);
  }
}

// The store's rule for equal sections: the same number of records, and for
// each record of the first one in the second with the same key (ignoring
// case and blanks) and exactly the same value. Comment lines are no records.
bool SameRecords(const std::vector<KeyValueRecord>& a, const std::vector<KeyValueRecord>& b) {
  if (a.size() != b.size()) return false;
  return std::all_of(a.begin(), a.end(), [&](const KeyValueRecord& x) {
    return std::any_of(b.begin(), b.end(), [&](const KeyValueRecord& y) {
      return SameName(x.key, y.key) && strcmp(x.value, y.value) == 0;
    });
  });
}

// As cmp: 0 equal, 1 different, 2 when the sections cannot be compared.
void Compare(Session& session, const IniOptions& o) {
  RequireReadable(o.file, kExitTrouble);
  RequireReadable(o.file2, kExitTrouble);
  Owned<IIniStore> store = PlainStore(session);
  RequireSection(*store, o.file, o.section, kExitTrouble);
  RequireSection(*store, o.file2, o.section2, kExitTrouble);
  ReportEquality(
      session,
      SameRecords(ListRecords(*store, o.file, o.section), ListRecords(*store, o.file2, o.section2)),
      o.json);
}

void AddFile(CLI::App* command, IniOptions& o, std::string IniOptions::*file, const char* name) {
  command->add_option(name, o.*file, "INI file")->required();
}

void AddSection(CLI::App* command, IniOptions& o, std::string IniOptions::*section,
                const char* name) {
  command->add_option(name, o.*section, "section name")->required();
}

void AddKey(CLI::App* command, IniOptions& o) {
  command->add_option("KEY", o.key, "key name")->required();
}

void AddModes(CLI::App* command, IniOptions& o) {
  command->add_flag("--encrypt", o.encrypt,
                    "hashed key and encrypted value, under the configuration's [113] CipherKey");
  command->add_flag("--cache", o.cache, "through the store's cache mode (read once, written back)");
}

void AddTyped(CLI::App* command, IniOptions& o) {
  CLI::Option* as_int = command->add_flag("--int", o.as_int, "a signed 32-bit number");
  command->add_flag("--uint", o.as_uint, "an unsigned 32-bit number")->excludes(as_int);
}

}  // namespace

void AddIniCommands(CLI::App& app, Session& session) {
  CLI::App* ini = app.add_subcommand("ini", "read and write INI files through the INI store (113)");
  Options o;

  CLI::App* get =
      AddCommand(ini, session, "get",
                 "print a value (exit 1 when the file, the section or the key is missing)", Get, o);
  AddFile(get, *o, &IniOptions::file, "FILE");
  AddSection(get, *o, &IniOptions::section, "SECTION");
  AddKey(get, *o);
  AddModes(get, *o);
  AddTyped(get, *o);
  o->default_option = get->add_option(
      "--default", o->default_value, "print this when the key, its section or the file is missing");

  CLI::App* set =
      AddCommand(ini, session, "set",
                 "store a value (at most 1023 bytes; 480 encrypted; blanks or quotes around a "
                 "plain value are kept: the value is stored in quotes)",
                 Set, o);
  AddFile(set, *o, &IniOptions::file, "FILE");
  AddSection(set, *o, &IniOptions::section, "SECTION");
  AddKey(set, *o);
  o->value_option = set->add_option("VALUE", o->value, "the value");
  set->add_flag("--value-stdin", o->value_stdin,
                "read the value from standard input (its first line), so that it never appears "
                "in the process list")
      ->excludes(o->value_option);
  set->add_flag("--allow-empty", o->allow_empty,
                "with --value-stdin: store an empty value when standard input holds none");
  AddModes(set, *o);
  AddTyped(set, *o);

  CLI::App* del =
      AddCommand(ini, session, "del", "delete a key (the file is rewritten)", Delete, o);
  AddFile(del, *o, &IniOptions::file, "FILE");
  AddSection(del, *o, &IniOptions::section, "SECTION");
  AddKey(del, *o);
  del->add_flag("--encrypt", o->encrypt, "the key was stored hashed");

  CLI::App* keys =
      AddCommand(ini, session, "keys", "list the keys of a section, one per line", Keys, o);
  AddFile(keys, *o, &IniOptions::file, "FILE");
  AddSection(keys, *o, &IniOptions::section, "SECTION");
  keys->add_flag("--values", o->values, "print key=value");
  AddJsonFlag(keys, o->json);

  CLI::App* sections =
      AddCommand(ini, session, "sections", "list the sections, one per line", Sections, o);
  AddFile(sections, *o, &IniOptions::file, "FILE");
  AddJsonFlag(sections, o->json);

  CLI::App* list = AddCommand(ini, session, "list",
                              "list every record as section.key=value, one per line", List, o);
  AddFile(list, *o, &IniOptions::file, "FILE");
  AddJsonFlag(list, o->json);

  CLI::App* copy = AddCommand(ini, session, "copy-section",
                              "copy a section over another (the target section is emptied first)",
                              CopySection, o);
  AddFile(copy, *o, &IniOptions::file, "FILE");
  AddSection(copy, *o, &IniOptions::section, "SECTION");
  AddFile(copy, *o, &IniOptions::file2, "TO_FILE");
  AddSection(copy, *o, &IniOptions::section2, "TO_SECTION");

  CLI::App* remove =
      AddCommand(ini, session, "delete-section", "delete a section", DeleteSection, o);
  AddFile(remove, *o, &IniOptions::file, "FILE");
  AddSection(remove, *o, &IniOptions::section, "SECTION");
  remove->add_flag("--keep-header", o->keep_header, "empty the section but keep its [header] line");

  CLI::App* compare =
      AddCommand(ini, session, "compare",
                 "compare two sections: prints equal (exit 0) or different (exit 1); exit 2 when "
                 "a file or section cannot be read",
                 Compare, o);
  AddFile(compare, *o, &IniOptions::file, "FILE");
  AddSection(compare, *o, &IniOptions::section, "SECTION");
  AddFile(compare, *o, &IniOptions::file2, "FILE2");
  AddSection(compare, *o, &IniOptions::section2, "SECTION2");
  AddJsonFlag(compare, o->json);
}

}  // namespace orvak::cli
