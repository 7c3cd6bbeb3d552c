// The INI store's section operations through the real modules: listing
// keys and sections, deleting keys and sections, copying and comparing
// sections, in the cache and on disk.
#include <stdint.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "inifile/ini_store_test_env.h"
#include "orvak/ini_store.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;
using Names = std::vector<std::string>;

// Gathers store results into vectors and strings so that a test can compare a whole listing with
// one literal. The store, the selected file and the temporary directory come from the base
// fixture, and file_ has to be set before Select() uses it.
class IniSectionsTest : public IniStoreFixture {
 protected:
  std::string WriteFile(const char* name, const std::string& content) {
    return dir_.Write(name, content);
  }
  // Asks twice: a null buffer with size 0 gives the number of records, then the second call fills
  // a vector of that size. The loop runs to the second result, so only records the store reports
  // as written are read.
  Keys KeysOf(const std::string& file, const char* section) {
    const int32_t n = store_->EnumKeys(file.c_str(), section, nullptr, 0);
    std::vector<KeyValueRecord> records(static_cast<size_t>(n));
    Keys keys;
    const int32_t filled = store_->EnumKeys(file.c_str(), section, records.data(), n);
    for (int32_t i = 0; i < filled; ++i) keys.emplace_back(records[i].key, records[i].value);
    return keys;
  }
  // Same two-step count and fill as KeysOf, giving the names in the order the store lists them.
  Names SectionsOf(const std::string& file) {
    const int32_t n = store_->EnumSections(file.c_str(), nullptr, 0);
    std::vector<SectionNameRecord> records(static_cast<size_t>(n));
    Names names;
    const int32_t filled = store_->EnumSections(file.c_str(), records.data(), n);
    for (int32_t i = 0; i < filled; ++i) names.push_back(records[i].name);
    return names;
  }
  std::string Value(const char* key) {
    std::string text;
    return ReadText(key, text, 2048, "<none>") == 1 ? text : "<none>";
  }
};

// Holds the awkward cases together: an entry before the first header, a blank line, a comment
// line, spaces around a key and a value, and a second [A] after [B].
const char kTwoSections[] =
    "top=1\r\n[A]\r\na1=1\r\n\r\n;note\r\na2 = two \r\n[B]\r\nb=1\r\n[A]\r\nx=9\r\n";

TEST_F(IniSectionsTest, DiskListingsFollowTheFile) {
  file_ = WriteFile("store.ini", kTwoSections);
  // The blank line gives no record, the comment comes as an empty key with its text as the value,
  // and "a2 = two " is trimmed on both sides. x=9 is absent because listing keys stops at the end
  // of the first [A].
  EXPECT_EQ(KeysOf(file_, "A"), (Keys{{"a1", "1"}, {"", ";note"}, {"a2", "two"}}));
  EXPECT_EQ(KeysOf(file_, "a"), KeysOf(file_, "A"));  // the header matches ignoring case
  EXPECT_EQ(SectionsOf(file_), (Names{"A", "B", "A"}));
  EXPECT_EQ(KeysOf(file_, "Missing"), Keys{});
  EXPECT_EQ(KeysOf(dir_.File("missing.ini"), "A"), Keys{});
  EXPECT_EQ(store_->EnumKeys(file_.c_str(), "  ", nullptr, 0), 0);
}

TEST_F(IniSectionsTest, CountingRuleInTheCacheAndOnDisk) {
  file_ = WriteFile("store.ini", kTwoSections);
  for (int32_t cache = 0; cache < 2; ++cache) {
    // The mode has to be set before Select(), since selecting a file in cache mode is what loads
    // it.
    store_->SetCacheMode(cache);
    Select();
    std::vector<KeyValueRecord> keys(4);
    // Fills every byte with a marker, leaving no terminators, so a record the store did not write
    // can be recognised afterwards.
    memset(keys.data(), 'z', keys.size() * sizeof(KeyValueRecord));
    // A null buffer or a size of 0 asks for the full count, here 3, whatever the other argument
    // says. With both given, the result is the number of records filled: 2 of the 3.
    EXPECT_EQ(store_->EnumKeys(file_.c_str(), "A", nullptr, 5), 3);
    EXPECT_EQ(store_->EnumKeys(file_.c_str(), "A", keys.data(), 0), 3);
    EXPECT_EQ(store_->EnumKeys(file_.c_str(), "A", keys.data(), 2), 2);
    EXPECT_STREQ(keys[1].value, ";note");
    EXPECT_EQ(keys[2].key[0], 'z');  // beyond count: untouched
    std::vector<SectionNameRecord> names(3);
    // On disk each header is listed, so A, B, A gives 3. The cache lists a repeated name once,
    // which gives 2.
    EXPECT_EQ(store_->EnumSections(file_.c_str(), nullptr, 0), cache ? 2 : 3);
    EXPECT_EQ(store_->EnumSections(file_.c_str(), names.data(), 1), 1);
    EXPECT_STREQ(names[0].name, "A");
    store_->CloseFile();
  }
}

// One deletion from the same starting file. expected is the whole file afterwards, so lines
// outside the section are checked as well.
struct DiskDeleteCase {
  const char* what;
  const char* section;
  int32_t remove_header;
  const char* expected;
};

// Deleting "A" takes both [A] sections, with the blank line and the comment inside the first. A
// name that is not in the file still gives 1, with the content unchanged.
const DiskDeleteCase kDiskDeletes[] = {
    {"emptied, header kept", "A", 0, "top=1\n[A]\r\n[B]\r\nb=1\r\n[A]\r\n"},
    {"removed with its header", "A", 1, "top=1\n[B]\r\nb=1\r\n"},
    {"matched ignoring case", "b", 1,
     "top=1\n[A]\r\na1=1\r\n\r\n;note\r\na2 = two \r\n[A]\r\nx=9\r\n"},
    {"matched as a read names it", " a ", 1, "top=1\n[B]\r\nb=1\r\n"},
    {"not in the file: the same lines", "None", 1,
     "top=1\n[A]\r\na1=1\r\n\r\n;note\r\na2 = two \r\n[B]\r\nb=1\r\n[A]\r\nx=9\r\n"},
};

// The lines of the section go; every other line keeps its bytes and line end.
TEST_F(IniSectionsTest, DiskDeletionRemovesOnlyTheSectionsLines) {
  for (const DiskDeleteCase& c : kDiskDeletes) {
    // The first 7 bytes, "top=1\r\n", become "top=1\n". With mixed line ends in the file, a
    // rewrite that made them uniform would show up in the comparison.
    file_ = WriteFile("store.ini", std::string(kTwoSections).replace(0, 7, "top=1\n"));
    EXPECT_EQ(store_->DeleteSection(file_.c_str(), c.section, c.remove_header), 1) << c.what;
    EXPECT_EQ(ReadFileText(file_), c.expected) << c.what;
  }
}

TEST_F(IniSectionsTest, DiskDeletionKeepsLongLinesWhole) {
  // The line is 2505 characters long and ends in "[A]". If it were handled in pieces, its tail
  // could be taken for the header of the section being deleted.
  const std::string long_line = "k=" + std::string(2500, 'v') + "[A]";
  file_ = WriteFile("store.ini", "[B]\n" + long_line + "\n[A]\na=1\n");
  EXPECT_EQ(store_->DeleteSection(file_.c_str(), "A", 1), 1);
  EXPECT_EQ(ReadFileText(file_), "[B]\n" + long_line + "\n");
}

TEST_F(IniSectionsTest, DiskOperationsRefuseAHeaderThatDoesNotFit) {
  const std::string name(300, 'n');
  const std::string content = "[" + name + "]\r\nk=1\r\n[B]\r\nb=1\r\n";
  file_ = WriteFile("store.ini", content);
  EXPECT_EQ(store_->DeleteSection(file_.c_str(), name.c_str(), 1), 0);
  // The name cut to 257 characters is accepted, unlike the full 300, but it must not match the
  // longer header by its beginning. The result is 1 as for any name not found.
  EXPECT_EQ(store_->DeleteSection(file_.c_str(), name.substr(0, 257).c_str(), 1), 1);
  EXPECT_EQ(ReadFileText(file_), content);  // a cut header matched nothing
  EXPECT_EQ(store_->EnumKeys(file_.c_str(), name.c_str(), nullptr, 0), 0);
  // The header that does not fit keeps its place in the listing, with an empty name.
  EXPECT_EQ(SectionsOf(file_), (Names{"", "B"}));
}

TEST_F(IniSectionsTest, DeletionOfMissingFilesAndBlankNamesDoesNothing) {
  EXPECT_EQ(store_->DeleteSection(dir_.File("missing.ini").c_str(), "A", 1), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("missing.ini")));
  file_ = WriteFile("store.ini", kTwoSections);
  EXPECT_EQ(store_->DeleteSection(file_.c_str(), " ", 1), 0);
  EXPECT_EQ(store_->DeleteSection(file_.c_str(), nullptr, 1), 0);
  EXPECT_EQ(ReadFileText(file_), kTwoSections);
}

TEST_F(IniSectionsTest, KeysAreDeletedOnlyInTheCache) {
  file_ = WriteFile("store.ini", "[Main]\r\nk=1\r\nK=2\r\n;c\r\nother=3\r\n");
  EXPECT_EQ(store_->DeleteKey(file_.c_str(), "Main", "k"), 0);  // direct mode
  store_->SetCacheMode(1);
  Select();
  // Null for file and section means the loaded file and the selected section. " K " is trimmed and
  // matched ignoring case, so it removes the first match, k=1, and leaves K=2 for the next read.
  EXPECT_EQ(store_->DeleteKey(nullptr, nullptr, " K "), 1);
  EXPECT_EQ(Value("k"), "2");  // the next of that key
  EXPECT_EQ(store_->DeleteKey(nullptr, nullptr, "k"), 1);
  EXPECT_EQ(store_->DeleteKey(nullptr, nullptr, "k"), 0);
  // Comment lines are listed with an empty key, so an empty name must not be allowed to match
  // ";c".
  EXPECT_EQ(store_->DeleteKey(nullptr, nullptr, ""), 0);  // no comment line
  EXPECT_EQ(store_->DeleteKey(nullptr, "Other", "other"), 0);
  EXPECT_EQ(store_->DeleteKey(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(store_->DeleteKey("store.ini", nullptr, "other"), 0);  // relative: not the loaded file
  EXPECT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\n;c\r\nother=3\r\n");
}

TEST_F(IniSectionsTest, CachedSectionDeletionWaitsForTheFlush) {
  file_ = WriteFile("store.ini", kTwoSections);
  store_->SetCacheMode(1);
  Select();
  EXPECT_EQ(store_->DeleteSection(file_.c_str(), "A", 0), 1);
  EXPECT_EQ(store_->DeleteSection(file_.c_str(), "B", 1), 1);
  EXPECT_EQ(store_->DeleteSection(file_.c_str(), "b", 1), 0);  // gone already
  EXPECT_EQ(ReadFileText(file_), kTwoSections);
  // The two emptied [A] sections are still in the cache but are listed as one name. The flush
  // below writes both headers.
  EXPECT_EQ(SectionsOf(file_), (Names{"A"}));
  EXPECT_EQ(store_->CloseFile(), 1);
  // Every section of the name is emptied, as on disk.
  EXPECT_EQ(ReadFileText(file_), "top=1\r\n[A]\r\n[A]\r\n");
}

TEST_F(IniSectionsTest, CopyCachedSectionAppendsANewSection) {
  file_ = WriteFile("store.ini", "[A]\r\na=1\r\n;c\r\n[B]\r\nb=1\r\n");
  store_->SetCacheMode(1);
  Select();
  EXPECT_EQ(store_->CopyCachedSection("A", "New"), 1);
  // An existing destination loses its own entries, so b=1 is gone from the flushed file. Copying A
  // onto itself next must leave its lines in place, not empty them first.
  EXPECT_EQ(store_->CopyCachedSection("A", "B"), 1);
  EXPECT_EQ(store_->CopyCachedSection("A", "A"), 1);
  EXPECT_EQ(store_->CopyCachedSection("Missing", "B"), 0);
  // A name that cannot be a header of its own would break the file apart.
  EXPECT_EQ(store_->CopyCachedSection("A", "X\r\n[Y"), 0);
  EXPECT_EQ(store_->CopyCachedSection("A", " "), 0);
  EXPECT_EQ(SectionsOf(file_), (Names{"A", "B", "New"}));
  EXPECT_EQ(store_->CloseFile(), 1);
  // This copy carries the comment line along, whereas CopySection takes only entries with a value.
  EXPECT_EQ(ReadFileText(file_), "[A]\r\na=1\r\n;c\r\n[B]\r\na=1\r\n;c\r\n[New]\r\na=1\r\n;c\r\n");
  EXPECT_EQ(store_->CopyCachedSection("A", "C"), 0);  // nothing loaded
}

TEST_F(IniSectionsTest, CopySectionReplacesTheDestination) {
  const std::string src = WriteFile("src.ini", "[S]\r\nk1 = one \r\nk2=\"two \"\r\n;c\r\n");
  file_ = WriteFile("store.ini", "[D]\r\nonly=dst\r\n[E]\r\ne=1\r\n");
  EXPECT_EQ(store_->CopySection(src.c_str(), "S", file_.c_str(), "D"), 1);
  // The unquoted value loses its outer spaces, while the quotes around "two " are kept so that its
  // trailing space survives. [D] is replaced where it stands and [E] is not touched.
  EXPECT_EQ(ReadFileText(file_), "[D]\r\nk1=one\r\nk2=\"two \"\r\n[E]\r\ne=1\r\n");
  Select("D");
  EXPECT_EQ(Value("k2"), "two ");  // reads as the source reads
  // No source records: the destination is emptied, and that is success.
  EXPECT_EQ(store_->CopySection(src.c_str(), "Empty", file_.c_str(), "E"), 1);
  EXPECT_EQ(ReadFileText(file_), "[D]\r\nk1=one\r\nk2=\"two \"\r\n[E]\r\n");
  // A missing source file is a failure, unlike a missing section in an existing file, which counts
  // as an empty source.
  EXPECT_EQ(store_->CopySection(dir_.File("none.ini").c_str(), "S", file_.c_str(), "D"), 0);
  EXPECT_EQ(store_->CopySection(src.c_str(), "S", file_.c_str(), std::string(600, 'd').c_str()), 0);
  // A new destination file.
  const std::string fresh = dir_.File("fresh.ini");
  EXPECT_EQ(store_->CopySection(src.c_str(), "S", fresh.c_str(), "F"), 1);
  EXPECT_EQ(ReadFileText(fresh), "[F]\r\nk1=one\r\nk2=\"two \"\r\n");
}

TEST_F(IniSectionsTest, CopySectionUnderEncryptionCarriesTheStoredForms) {
  const std::string src = dir_.File("src.ini");
  store_->SetEncrypt(1);
  ASSERT_EQ(store_->SetFileSection(src.c_str(), "S"), 1);
  ASSERT_EQ(store_->WriteString("secret", "plain value"), 1);
  file_ = dir_.File("store.ini");
  EXPECT_EQ(store_->CopySection(src.c_str(), "S", file_.c_str(), "D"), 1);
  Select("D");
  // Reading the plain text back shows that the copy did not encrypt the stored value a second
  // time.
  EXPECT_EQ(Value("secret"), "plain value");
  EXPECT_EQ(store_->CompareSections(src.c_str(), "S", file_.c_str(), "D"), 1);
}

TEST_F(IniSectionsTest, CopySectionInCacheModeRestoresTheCache) {
  const std::string src = WriteFile("src.ini", "[S]\r\nk=1\r\n");
  file_ = WriteFile("store.ini", "[Main]\r\nm=1\r\n[D]\r\nold=1\r\n");
  // Uses 3 instead of 1 so that the check after the copy proves the exact mode was restored, not
  // just some cache mode.
  store_->SetCacheMode(3);
  Select();
  // This change exists only in the cache when the copy starts. Were the cache reloaded from disk,
  // m would read 1 again and the flush would lose the write.
  ASSERT_EQ(store_->WriteString("m", "2"), 1);
  EXPECT_EQ(store_->CopySection(src.c_str(), "S", file_.c_str(), "D"), 1);
  EXPECT_EQ(store_->GetCacheMode(), 3);
  EXPECT_EQ(Value("m"), "2");  // the cache and the selection are back
  EXPECT_EQ(KeysOf(file_, "D"), (Keys{{"k", "1"}}));
  EXPECT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nm=2\r\n[D]\r\nk=1\r\n");
}

TEST_F(IniSectionsTest, CompareSections) {
  file_ = WriteFile("store.ini",
                    "[A]\r\nk=1\r\nj=2\r\n[B]\r\n J =2\r\nK=1\r\n[C]\r\nk=1\r\nj=X\r\n[D]\r\n"
                    "k=1\r\nj=x\r\n[E]\r\n");
  const char* f = file_.c_str();
  EXPECT_EQ(store_->CompareSections(f, "A", f, "A"), 1);
  // B holds the same two entries in reverse order, so the order of the keys does not count either.
  EXPECT_EQ(store_->CompareSections(f, "A", f, "B"), 1);  // keys: case and spaces ignored
  EXPECT_EQ(store_->CompareSections(f, "C", f, "D"), 0);  // values: exact
  EXPECT_EQ(store_->CompareSections(f, "A", f, "E"), 0);  // different counts
  // An empty section and one that does not exist both have no records, so they compare as equal. A
  // missing file, below, gives 0 instead.
  EXPECT_EQ(store_->CompareSections(f, "E", f, "Missing"), 1);
  EXPECT_EQ(store_->CompareSections(dir_.File("none.ini").c_str(), "A", f, "A"), 0);
  EXPECT_EQ(store_->CompareSections(f, " ", f, "A"), 0);
}

// Copying a section of the loaded file into another of its sections: only
// entries with a value are copied, and the flush writes exactly them.
TEST_F(IniSectionsTest, CopySectionIntoTheLoadedFileCopiesOnlyEntries) {
  file_ = WriteFile("store.ini", "[S]\r\n;note\r\nnoeq\r\n;c=1\r\nk=1\r\n[D]\r\nold=1\r\n");
  store_->SetCacheMode(1);
  Select("S");
  // m is in the cache but not yet on disk. The copy takes its source from the file, so D receives
  // only k=1, while m=1 appears in [S] after the flush.
  ASSERT_EQ(store_->WriteString("m", "1"), 1);
  EXPECT_EQ(store_->CopySection(file_.c_str(), "S", file_.c_str(), "D"), 1);
  EXPECT_EQ(KeysOf(file_, "D"), (Keys{{"k", "1"}}));
  EXPECT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(ReadFileText(file_), "[S]\r\n;note\r\nnoeq\r\n;c=1\r\nk=1\r\nm=1\r\n[D]\r\nk=1\r\n");
}

// A copy is all or nothing: a record that does not fit a record buffer
// fails the copy, and neither the file nor the cache changes.
TEST_F(IniSectionsTest, AFailedCopyChangesNeitherFileNorCache) {
  const std::string src = WriteFile("src.ini", "[S]\r\nk=1\r\n" + std::string(130, 'K') +
                                                   "=v\r\nv=" + std::string(600, 'V') + "\r\n");
  const std::string content = "[D]\r\nold=1\r\n";
  file_ = WriteFile("store.ini", content);
  for (const int32_t cache : {0, 1}) {
    store_->SetCacheMode(cache);
    Select("D");
    EXPECT_EQ(store_->CopySection(src.c_str(), "S", file_.c_str(), "D"), 0) << cache;
    EXPECT_EQ(ReadFileText(file_), content) << cache;
    EXPECT_EQ(Value("old"), "1") << cache;
    EXPECT_EQ(Value("k"), "<none>") << cache;
    if (cache) {
      // A further write followed by the flush shows what the cache really held after the failed
      // copy: old=1 and x=1, with nothing from the source.
      ASSERT_EQ(store_->WriteString("x", "1"), 1);
      EXPECT_EQ(store_->CloseFile(), 1);
      EXPECT_EQ(ReadFileText(file_), "[D]\r\nold=1\r\nx=1\r\n");
    }
  }
}

TEST_F(IniSectionsTest, CopyFromAnEmptySourceEmptiesTheCachedDestination) {
  const std::string src = WriteFile("src.ini", "[S]\r\n");
  file_ = WriteFile("store.ini", "[D]\r\nold=1\r\n");
  store_->SetCacheMode(1);
  Select("D");
  EXPECT_EQ(store_->CopySection(src.c_str(), "S", file_.c_str(), "D"), 1);
  EXPECT_EQ(Value("old"), "<none>");
  // The section is emptied in the cache but not removed, so its header is still written by the
  // flush.
  EXPECT_EQ(KeysOf(file_, "D"), Keys{});
  EXPECT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(ReadFileText(file_), "[D]\r\n");
}

}  // namespace
}  // namespace orvak::testing
