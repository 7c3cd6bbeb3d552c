// orvak ini: values and sections of INI files through the INI store (113).
#include <stdio.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "config_reader.h"
#include "orvak/factory.h"
#include "orvak/ids.h"
#include "orvak/ini_store.h"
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

// Ends work on a cached file; the write-back must succeed.
void CloseCached(IIniStore& store, const IniOptions& o) {
  if (o.cache && store.CloseFile() == 0) Fail("cannot write " + o.file + " back");
}

std::string CipherKeyProblem(Session& session) {
  ConfigReader reader(session.host());
  return reader.CipherKeyProblem(reader.Follow(session.configuration().file).file);
}

// The store answers a refused write with 0 alone; this says which rule of
// the store the arguments break, checked in the store's own order.
[[noreturn]] void ExplainRefusedWrite(Session& session, const IniOptions& o) {
  const std::string prefix = "cannot store " + o.key + " in " + Where(o) + ": ";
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
  Fail(prefix + "the file cannot be written (does its directory exist, is it writable?)");
}

[[noreturn]] void KeyNotFound(Session& session, const IniOptions& o) {
  if (o.encrypt) {
    const std::string problem = CipherKeyProblem(session);
    if (!problem.empty()) Fail("cannot read encrypted values: " + problem);
  }
  Fail("key '" + o.key + "' not found in " + Where(o));
}

// Prints KEY as a number, or the default when it is missing and one was
// given; whether the key was found.
bool GetNumber(IIniStore& store, const IniOptions& o, bool has_default) {
  const char* what = "--default";
  if (o.as_int) {
    int32_t value = 0;
    const int32_t fallback = has_default ? ParseInt32(o.default_value, what) : 0;
    const bool found = store.ReadInt(o.key.c_str(), &value, fallback) != 0;
    if (found || has_default) WriteOut(std::to_string(value) + "\n");
    return found;
  }
  uint32_t value = 0;
  const uint32_t fallback = has_default ? ParseUInt32(o.default_value, what) : 0;
  const bool found = store.ReadUInt(o.key.c_str(), &value, fallback) != 0;
  if (found || has_default) WriteOut(std::to_string(value) + "\n");
  return found;
}

void Get(Session& session, const IniOptions& o) {
  RequireExisting(o.file);
  Owned<IIniStore> store = OpenStore(session, o);
  const bool has_default = o.default_option->count() > 0;
  if (o.as_int || o.as_uint) {
    if (!GetNumber(*store, o, has_default) && !has_default) KeyNotFound(session, o);
    return;
  }
  // Room for the longest value the store delivers (1023) and more.
  std::vector<char> value(2048, '\0');
  const int32_t found =
      store->ReadString(o.key.c_str(), value.data(), static_cast<int32_t>(value.size()),
                        has_default ? o.default_value.c_str() : "");
  if (found == 0 && !has_default) KeyNotFound(session, o);
  WriteOut(value.data());
  WriteOut("\n");
}

void Set(Session& session, IniOptions o) {
  if (o.value_option->count() == 0 && !o.value_stdin)
    FailUsage("ini set: VALUE or --value-stdin is required");
  if (o.value_stdin) o.value = FirstLine(ReadStandardInput());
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

// Only the cache can delete a key: the file is loaded, the key removed and
// the file written back.
void Delete(Session& session, IniOptions o) {
  RequireExisting(o.file);
  o.cache = true;
  const std::string stored_key = StoredKey(session, o);
  Owned<IIniStore> store = OpenStore(session, o);
  if (store->DeleteKey(nullptr, nullptr, stored_key.c_str()) == 0) KeyNotFound(session, o);
  CloseCached(*store, o);
}

std::vector<KeyValueRecord> ListKeys(IIniStore& store, const IniOptions& o) {
  std::vector<KeyValueRecord> records(
      store.EnumKeys(o.file.c_str(), o.section.c_str(), nullptr, 0));
  if (records.empty()) return records;
  records.resize(store.EnumKeys(o.file.c_str(), o.section.c_str(), records.data(),
                                static_cast<int32_t>(records.size())));
  return records;
}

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

void Keys(Session& session, const IniOptions& o) {
  RequireExisting(o.file);
  Owned<IIniStore> store = session.host().Create<IIniStore>(ID_INI_STORE);
  const std::vector<KeyValueRecord> records = ListKeys(*store, o);
  if (o.json) {
    nlohmann::json list = nlohmann::json::array();
    for (const KeyValueRecord& r : records) list.push_back({{"key", r.key}, {"value", r.value}});
    PrintJson(list);
    return;
  }
  for (const KeyValueRecord& r : records) {
    WriteOut(r.key);
    if (o.values) {
      WriteOut("=");
      WriteOut(r.value);
    }
    WriteOut("\n");
  }
}

void Sections(Session& session, const IniOptions& o) {
  RequireExisting(o.file);
  Owned<IIniStore> store = session.host().Create<IIniStore>(ID_INI_STORE);
  const std::vector<std::string> names = ListSections(*store, o.file);
  if (o.json) {
    PrintJson(names);
    return;
  }
  for (const std::string& name : names) WriteOut(name + "\n");
}

void CopySection(Session& session, const IniOptions& o) {
  RequireExisting(o.file);
  Owned<IIniStore> store = session.host().Create<IIniStore>(ID_INI_STORE);
  if (store->CopySection(o.file.c_str(), o.section.c_str(), o.file2.c_str(), o.section2.c_str()) ==
      0) {
    Fail("cannot copy " + Where(o) + " to [" + o.section2 + "] of " + o.file2);
  }
}

void DeleteSection(Session& session, const IniOptions& o) {
  RequireExisting(o.file);
  Owned<IIniStore> store = session.host().Create<IIniStore>(ID_INI_STORE);
  const std::vector<std::string> names = ListSections(*store, o.file);
  if (std::find(names.begin(), names.end(), o.section) == names.end()) {
    Fail("no section [" + o.section + "] in " + o.file);
  }
  if (store->DeleteSection(o.file.c_str(), o.section.c_str(), o.keep_header ? 0 : 1) == 0) {
    Fail("cannot delete " + Where(o));
  }
}

void Compare(Session& session, const IniOptions& o) {
  RequireExisting(o.file);
  RequireExisting(o.file2);
  Owned<IIniStore> store = session.host().Create<IIniStore>(ID_INI_STORE);
  ReportEquality(session,
                 store->CompareSections(o.file.c_str(), o.section.c_str(), o.file2.c_str(),
                                        o.section2.c_str()) != 0,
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
      AddCommand(ini, session, "get", "print a value (exit 1 when the key is missing)", Get, o);
  AddFile(get, *o, &IniOptions::file, "FILE");
  AddSection(get, *o, &IniOptions::section, "SECTION");
  AddKey(get, *o);
  AddModes(get, *o);
  AddTyped(get, *o);
  o->default_option =
      get->add_option("--default", o->default_value, "print this when the key is missing");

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
                 "compare two sections: prints equal (exit 0) or different (exit 1)", Compare, o);
  AddFile(compare, *o, &IniOptions::file, "FILE");
  AddSection(compare, *o, &IniOptions::section, "SECTION");
  AddFile(compare, *o, &IniOptions::file2, "FILE2");
  AddSection(compare, *o, &IniOptions::section2, "SECTION2");
  AddJsonFlag(compare, o->json);
}

}  // namespace orvak::cli
