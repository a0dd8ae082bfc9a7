/*
 * Checks SettingsStore, which serves the Reg*A calls and the profile helpers from keys kept in a
 * registry-export-style text file. The fixture opens the shared store on a file in a fresh
 * temporary folder before each test and closes every handle it opened afterwards. Writes reach the
 * file as they happen, and several stores on one file merge their changes. Damaged files are set
 * aside, links and file modes are kept, and save files left by killed saves are removed. A
 * fork-and-kill test checks that acknowledged writes survive, and the last tests cover changes
 * left beside the file while another process holds its lock.
 */
#include "platform/AppProfile.h"
#include "platform/Registry.h"
#include "platform/SettingsStore.h"
#include "testutil/HoldingProcess.h"
#include "testutil/InterruptedSave.h"
#include "testutil/TempDir.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::filesystem::path& p, const std::string& text)
{
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// A key path of `levels` names.
std::string keyPath(int levels, const std::string& name)
{
    // keyPath(3, "k") gives "k\k\k", so the levels argument counts names, not separators.
    std::string path = name;
    for (int i = 1; i < levels; ++i)
        path += "\\" + name;
    return path;
}

// withNul appends the terminating zero that string values normally carry.
std::vector<uint8_t> bytes(std::string_view s, bool withNul = false)
{
    std::vector<uint8_t> v(s.begin(), s.end());
    if (withNul)
        v.push_back(0);
    return v;
}

class SettingsStoreTest : public ::testing::Test
{
protected:
    // Opening a file that does not exist yet succeeds, so each test starts from an empty store
    // bound to its own folder.
    void SetUp() override { ASSERT_TRUE(store().Open(file()).ok()); }
    void TearDown() override
    {
        for (HKEY k : m_open)
            RegCloseKey(k);
    }
    static SettingsStore& store() { return SettingsStore::Instance(); }
    std::filesystem::path file() const { return m_dir / "settings.reg"; }
    // The handle is recorded even if creation fails, so TearDown may close a null handle.
    HKEY create(const char* path, REGSAM access = KEY_ALL_ACCESS)
    {
        HKEY k = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, access, &k), ERROR_SUCCESS);
        m_open.push_back(k);
        return k;
    }
    // Only handles that opened are recorded. On failure this returns nullptr, which tests use to
    // check that a key is absent.
    HKEY open(const char* path, REGSAM access = KEY_ALL_ACCESS)
    {
        HKEY k = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path, access, &k) == ERROR_SUCCESS)
            m_open.push_back(k);
        return k;
    }

    qn::test::TempDir m_dir;
    std::vector<HKEY> m_open;
};

struct TypedValue
{
    const char* name;
    DWORD type;
    std::vector<uint8_t> data;
};

// A single static table shared by the round-trip test and the pending-changes test. It covers the
// empty (default) value name, data without a terminator, bytes that are not UTF-8, line breaks,
// empty binary data and five value types.
const std::vector<TypedValue>& everyKindOfValue()
{
    static const std::vector<TypedValue> values = {
        { "Controls color", REG_DWORD, { 0xC0, 0xD8, 0xF1, 0x00 } },
        { "Negative", REG_DWORD, { 0xFF, 0xFF, 0xFF, 0xFF } },
        { "ExePath", REG_SZ, bytes("/opt/quindel/quindel-nemi", true) },
        { "Quoted", REG_SZ, bytes(R"(a "b" \c\\ [x] =; @)", true) },
        { "Accents", REG_SZ,
            bytes("Fran\xC3\xA7"
                  "ais \xE2\x82\xAC",
                true) },
        { "Empty", REG_SZ, bytes("", true) },
        { "Two lines", REG_SZ, bytes("one\r\ntwo", true) }, // not writable in quotes
        { "Latin-1", REG_SZ, bytes("caf\xE9", true) }, // not UTF-8: kept as bytes
        { "No terminator", REG_SZ, bytes("abc") }, // as the registry allows
        { "Buttons style", REG_BINARY, std::vector<uint8_t>(72, 0x5A) },
        { "Empty binary", REG_BINARY, {} },
        { "Expand", REG_EXPAND_SZ, bytes("%HOME%/x", true) },
        { "Multi", REG_MULTI_SZ, { 'a', 0, 'b', 0, 0 } },
        { "Wide", REG_QWORD, { 1, 2, 3, 4, 5, 6, 7, 8 } },
        { "", REG_SZ, bytes("default value", true) },
    };
    return values;
}

TEST_F(SettingsStoreTest, EveryValueTypeRoundTripsThroughTheFile)
{
    HKEY key = create("SOFTWARE\\Dravik Ltd\\Quindel Nemi\\Color toolbar");
    for (const auto& v : everyKindOfValue())
        ASSERT_EQ(RegSetValueExA(key, v.name, v.type, v.data), ERROR_SUCCESS) << v.name;

    // A fresh read of the file sees exactly what was set.
    ASSERT_EQ(store().Open(file()).status, SettingsLoadResult::Status::Loaded);
    // The differently cased path shows that keys are looked up without regard to case after a
    // reload.
    HKEY again = open("software\\DRAVIK LTD\\quindel nemi\\color TOOLBAR", KEY_READ);
    ASSERT_NE(again, nullptr);
    for (const auto& v : everyKindOfValue()) {
        DWORD type = REG_NONE;
        std::vector<uint8_t> data;
        ASSERT_EQ(RegQueryValueExA(again, v.name, &type, &data), ERROR_SUCCESS) << v.name;
        EXPECT_EQ(type, v.type) << v.name;
        EXPECT_EQ(data, v.data) << v.name;
    }
}

TEST_F(SettingsStoreTest, FileIsRegStyleUtf8Text)
{
    HKEY key = create("SOFTWARE\\Dravik Ltd\\Quindel Nemi");
    const uint8_t dword[] = { 0x10, 0, 0, 0 };
    const uint8_t blob[] = { 1, 0xAB };
    RegSetValueExA(key, "Version", REG_DWORD, dword);
    RegSetValueExA(key, "Language", REG_SZ, bytes("Deutsch", true));
    RegSetValueExA(key, "Font", REG_BINARY, blob);
    const std::string text = readFile(file());
    // rfind with position 0 only matches at the very start, so the header must open the file.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
    // Values in a key come out sorted by name. Binary data is written as lowercase comma-separated
    // hex, and a DWORD as eight hex digits.
    EXPECT_NE(text.find("\n[HKEY_CURRENT_USER\\SOFTWARE\\Dravik Ltd\\Quindel Nemi]\n"
                        "\"Font\"=hex:01,ab\n"
                        "\"Language\"=\"Deutsch\"\n"
                        "\"Version\"=dword:00000010\n"),
        std::string::npos)
        << text;
    // A newly created file can be read and written by its owner only.
    EXPECT_EQ(std::filesystem::status(file()).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(SettingsStoreTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    HKEY key = create("Software\\Dravik Ltd\\Quindel Nemi\\Main");
    RegSetValueExA(key, "Snap Position", REG_DWORD, std::vector<uint8_t> { 1, 0, 0, 0 });
    // Setting a name in another case replaces the value but keeps the first spelling, so the key
    // still has one value.
    RegSetValueExA(key, "SNAP POSITION", REG_DWORD, std::vector<uint8_t> { 2, 0, 0, 0 });
    std::string name;
    ASSERT_EQ(RegEnumValueA(key, 0, &name), ERROR_SUCCESS);
    EXPECT_EQ(name, "Snap Position");
    EXPECT_EQ(RegEnumValueA(key, 1, &name), ERROR_NO_MORE_ITEMS);
    // The profile helper finds the same value through a section and key given in other cases.
    EXPECT_EQ(GetProfileInt("main", "snap position", 0), 2);
}

TEST_F(SettingsStoreTest, SubkeysAreEnumeratedAndDeleted)
{
    HKEY program = create("SOFTWARE\\Dravik Ltd\\Quindel Nemi");
    // Creating "Color toolbar\Deep" also creates "Color toolbar", which is listed as a direct
    // subkey.
    for (const char* sub : { "Icons history", "Folders history", "Color toolbar\\Deep", "browse" })
        create((std::string("SOFTWARE\\Dravik Ltd\\Quindel Nemi\\") + sub).c_str());
    std::vector<std::string> names;
    std::string name;
    for (DWORD i = 0; RegEnumKeyExA(program, i, &name) == ERROR_SUCCESS; ++i)
        names.push_back(name);
    // Subkeys are listed in order without regard to case, so "browse" comes first.
    EXPECT_EQ(
        names, (std::vector<std::string> { "browse", "Color toolbar", "Folders history", "Icons history" }));

    HKEY deep = open("SOFTWARE\\Dravik Ltd\\Quindel Nemi\\Color toolbar\\Deep");
    ASSERT_NE(deep, nullptr);
    // Like the registry: a key with subkeys is deleted only as a tree.
    EXPECT_EQ(RegDeleteKeyA(program, "Color toolbar"), ERROR_ACCESS_DENIED);
    // The tree delete matches the name without regard to case.
    EXPECT_EQ(RegDeleteTreeA(program, "color toolbar"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(program, "Icons history"), ERROR_SUCCESS);
    // Deleting a key that no longer exists reports it as not found.
    EXPECT_EQ(RegDeleteKeyA(program, "Icons history"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(open("SOFTWARE\\Dravik Ltd\\Quindel Nemi\\Color toolbar"), nullptr);
    // An open handle to a deleted key stays dead, also when the name is created again.
    create("SOFTWARE\\Dravik Ltd\\Quindel Nemi\\Color toolbar\\Deep");
    EXPECT_EQ(RegSetValueExA(deep, "x", REG_DWORD, std::vector<uint8_t> { 0, 0, 0, 0 }), ERROR_KEY_DELETED);

    // Reloading shows that the deletions reached the file.
    ASSERT_EQ(store().Open(file()).status, SettingsLoadResult::Status::Loaded);
    names.clear();
    HKEY reread = open("SOFTWARE\\Dravik Ltd\\Quindel Nemi");
    for (DWORD i = 0; RegEnumKeyExA(reread, i, &name) == ERROR_SUCCESS; ++i)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string> { "browse", "Color toolbar", "Folders history" }));
}

TEST_F(SettingsStoreTest, HandlesOpenedBeforeTheFileIsReadAgainAreDead)
{
    RegSetValueExA(create("SOFTWARE\\Q"), "x", REG_DWORD, std::vector<uint8_t> { 1, 0, 0, 0 });
    // Twice, so that the handle's key also came from the file.
    ASSERT_EQ(store().Open(file()).status, SettingsLoadResult::Status::Loaded);
    HKEY before = open("SOFTWARE\\Q");
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(store().Open(file()).status, SettingsLoadResult::Status::Loaded);
    // The reload invalidated the old handle, while a handle opened afterwards works.
    EXPECT_EQ(RegQueryValueExA(before, "x", nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueExA(open("SOFTWARE\\Q"), "x", nullptr, nullptr), ERROR_SUCCESS);
}

// "a b" starts with the text "a", so deleting the tree of "a" must match whole names and leave it
// alone.
TEST_F(SettingsStoreTest, DeletingAKeyLeavesSiblingsThatSortAmongItsSubkeys)
{
    HKEY program = create("SOFTWARE\\Q");
    create("SOFTWARE\\Q\\a\\child");
    create("SOFTWARE\\Q\\a b");
    EXPECT_EQ(RegDeleteKeyA(program, "a"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeA(program, "a"), ERROR_SUCCESS);
    EXPECT_EQ(open("SOFTWARE\\Q\\a\\child"), nullptr);
    EXPECT_NE(open("SOFTWARE\\Q\\a b"), nullptr);
}

// Each store's write merges with what the file holds at that moment, so a new reader sees the
// values from both stores and the first store's deletion.
TEST_F(SettingsStoreTest, RunningCopiesMergeTheirChanges)
{
    // Two copies of the program, each with its own store on the same file.
    SettingsStore first, second;
    first.Open(file());
    second.Open(file());
    const uint8_t one[4] = { 1, 0, 0, 0 };
    SettingsStore::KeyRef a, b;
    ASSERT_EQ(first.CreateKey(first.Root(), "SOFTWARE\\Q", a, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(first.SetValue(a, "From first", REG_DWORD, one), ERROR_SUCCESS);
    ASSERT_EQ(first.SetValue(a, "Removed", REG_DWORD, one), ERROR_SUCCESS);
    ASSERT_EQ(second.CreateKey(second.Root(), "SOFTWARE\\Q\\Sub", b, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(second.SetValue(b, "From second", REG_DWORD, one), ERROR_SUCCESS);
    ASSERT_EQ(first.DeleteValue(a, "Removed"), ERROR_SUCCESS);
    ASSERT_EQ(second.SetValue(b, "Later", REG_DWORD, one), ERROR_SUCCESS); // its handle survives the merges

    SettingsStore reader;
    ASSERT_EQ(reader.Open(file()).status, SettingsLoadResult::Status::Loaded);
    SettingsStore::KeyRef q, sub;
    ASSERT_EQ(reader.OpenKey(reader.Root(), "software\\q", q), ERROR_SUCCESS);
    ASSERT_EQ(reader.OpenKey(q, "SUB", sub), ERROR_SUCCESS);
    EXPECT_EQ(reader.QueryValue(q, "From first", nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(reader.QueryValue(q, "Removed", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reader.QueryValue(sub, "From second", nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(reader.QueryValue(sub, "Later", nullptr, nullptr), ERROR_SUCCESS);
}

// Each save replaces the file with a new one, so an unchanged inode number means nothing was
// saved.
TEST_F(SettingsStoreTest, StoringTheHeldValueWritesNothingUnlessAnotherCopyChangedIt)
{
    SettingsStore first, second;
    first.Open(file());
    second.Open(file());
    const uint8_t one[4] = { 1, 0, 0, 0 }, two[4] = { 2, 0, 0, 0 };
    SettingsStore::KeyRef a, b;
    ASSERT_EQ(first.CreateKey(first.Root(), "SOFTWARE\\Q", a, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(first.SetValue(a, "Show", REG_DWORD, one), ERROR_SUCCESS);
    struct stat before
    {
    };
    ASSERT_EQ(::stat(file().c_str(), &before), 0);
    // The same value again: the file is not replaced (each save writes a new file).
    ASSERT_EQ(first.SetValue(a, "show", REG_DWORD, one), ERROR_SUCCESS);
    struct stat after
    {
    };
    ASSERT_EQ(::stat(file().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    // Another type is another value.
    ASSERT_EQ(first.SetValue(a, "Show", REG_BINARY, one), ERROR_SUCCESS);
    ASSERT_EQ(::stat(file().c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    ASSERT_EQ(first.SetValue(a, "Show", REG_DWORD, one), ERROR_SUCCESS);

    // Another running copy changed it: the first copy's value, though it holds it already, is written.
    ASSERT_EQ(second.CreateKey(second.Root(), "SOFTWARE\\Q", b, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(second.SetValue(b, "Show", REG_DWORD, two), ERROR_SUCCESS);
    // first still holds one in memory, but the file now holds two, so this write must be saved.
    ASSERT_EQ(first.SetValue(a, "Show", REG_DWORD, one), ERROR_SUCCESS);
    SettingsStore reader;
    ASSERT_EQ(reader.Open(file()).status, SettingsLoadResult::Status::Loaded);
    SettingsStore::KeyRef q;
    ASSERT_EQ(reader.OpenKey(reader.Root(), "SOFTWARE\\Q", q), ERROR_SUCCESS);
    std::vector<uint8_t> held;
    ASSERT_EQ(reader.QueryValue(q, "Show", nullptr, &held), ERROR_SUCCESS);
    // The fresh reader sees one: the first store's later write won.
    EXPECT_EQ(held, std::vector<uint8_t>(one, one + 4));
}

TEST_F(SettingsStoreTest, HandlesAreCheckedForRightsAndValidity)
{
    create("SOFTWARE\\Dravik Ltd\\Quindel Nemi");
    HKEY readOnly = open("SOFTWARE\\Dravik Ltd\\Quindel Nemi", KEY_READ);
    // The handle is read-only, so writing through it is refused.
    EXPECT_EQ(RegSetValueExA(readOnly, "x", REG_SZ, bytes("y", true)), ERROR_ACCESS_DENIED);
    // The handle is valid, so querying a value that is not there reports not found rather than a
    // bad handle.
    EXPECT_EQ(RegQueryValueExA(readOnly, "x", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(nullptr, "x", nullptr, nullptr), ERROR_INVALID_HANDLE);
    HKEY missing = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Nobody", KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);
    HKEY bad = nullptr;
    // An empty name between two separators, or a line break in a name, makes the path invalid.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\\\Twice", KEY_ALL_ACCESS, &bad),
        ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Line\nBreak", KEY_ALL_ACCESS, &bad),
        ERROR_INVALID_PARAMETER);
}

TEST_F(SettingsStoreTest, DamagedFileIsSetAsideAndDefaultsApply)
{
    // A good file ends with the ";; end of settings" mark, and every case below breaks that shape
    // in one way.
    const std::string good = "Windows Registry Editor Version 5.00\n\n"
                             "[HKEY_CURRENT_USER\\SOFTWARE\\Dravik Ltd\\Quindel Nemi]\n"
                             "\"Language\"=\"Deutsch\"\n"
                             "\"Version\"=dword:0001adb0\n\n"
                             ";; end of settings\n";
    struct Case
    {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        { "cut before the end mark", good.substr(0, good.find(";;")) },
        { "cut inside a value", good.substr(0, good.find("dword:") + 9) },
        { "cut inside the header", good.substr(0, 10) },
        { "empty", "" },
        { "zeros from a lost write", std::string(300, '\0') },
        { "text after the end mark", good + "\"More\"=dword:00000001\n" },
        { "value before any key",
            "Windows Registry Editor Version 5.00\n\"x\"=dword:00000001\n;; end of settings\n" },
        { "unknown value form",
            "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"x\"=word:1\n;; end of "
            "settings\n" },
        { "other root",
            "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n;; end of settings\n" },
        { "not UTF-8",
            "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A\xE9]\n;; end of settings\n" },
        { "a key 5,000 levels deep",
            "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\" + keyPath(5000, "k")
                + "]\n;; end of settings\n" },
    };
    writeFile(file(), good);
    ASSERT_EQ(store().Open(file()).status, SettingsLoadResult::Status::Loaded);
    EXPECT_EQ(GetProfileString("", "Language", "English"), "Deutsch");

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the folder keeps earlier set-aside files from mattering and makes the exists
        // check below meaningful.
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.path()))
            std::filesystem::remove(entry.path());
        writeFile(file(), c.text);
        SettingsLoadResult r = store().Open(file());
        EXPECT_EQ(r.status, SettingsLoadResult::Status::Damaged);
        EXPECT_EQ(r.failure.failure, IoFailure::Damaged);
        EXPECT_FALSE(r.failure.reason.empty());
        ASSERT_FALSE(r.setAsidePath.empty());
        EXPECT_EQ(readFile(r.setAsidePath), c.text); // kept for the user, byte for byte
        // The damaged file has been moved aside, not copied, so nothing is left under the settings
        // name.
        EXPECT_FALSE(std::filesystem::exists(file()));
        // Only defaults are left, the damaged file's values are not used.
        EXPECT_EQ(GetProfileString("", "Language", "English"), "English");
        EXPECT_EQ(GetProfileInt("", "Version", 0), 0);
        // Writing again starts a good file and leaves the damaged one alone.
        EXPECT_TRUE(WriteProfileString("", "Language", "Polski"));
        EXPECT_EQ(readFile(r.setAsidePath), c.text);
        // The reload after the write shows the new file is well formed.
        EXPECT_EQ(store().Open(file()).status, SettingsLoadResult::Status::Loaded);
        EXPECT_EQ(GetProfileString("", "Language", "English"), "Polski");
    }
}

TEST_F(SettingsStoreTest, ADamagedFileBehindALinkIsSetAsideBesideItAndTheLinkStays)
{
    const auto dotfiles = m_dir / "dotfiles";
    std::filesystem::create_directory(dotfiles);
    writeFile(dotfiles / "settings.reg", "garbage");
    std::filesystem::remove(file());
    // The settings name becomes a relative link to a damaged file in another folder.
    std::filesystem::create_symlink("dotfiles/settings.reg", file());

    const SettingsLoadResult r = store().Open(file());
    EXPECT_EQ(r.status, SettingsLoadResult::Status::Damaged);
    ASSERT_FALSE(r.setAsidePath.empty());
    // The damaged file is set aside next to the link's target, not next to the link.
    EXPECT_TRUE(std::filesystem::equivalent(r.setAsidePath.parent_path(), dotfiles));
    EXPECT_EQ(readFile(r.setAsidePath), "garbage");
    EXPECT_TRUE(std::filesystem::is_symlink(file()));

    EXPECT_TRUE(WriteProfileString("", "Language", "Polski"));
    // Saving writes through the link to the target, and the set-aside copy is left alone.
    EXPECT_TRUE(std::filesystem::is_symlink(file()));
    EXPECT_EQ(readFile(r.setAsidePath), "garbage");
    // Opening the target directly shows the save reached it.
    ASSERT_EQ(store().Open(dotfiles / "settings.reg").status, SettingsLoadResult::Status::Loaded);
    EXPECT_EQ(GetProfileString("", "Language", "English"), "Polski");
}

// A new settings file is private; one that is there keeps the mode its user gave it, also when
// the settings name is a link to it.
TEST_F(SettingsStoreTest, AWriteKeepsTheModeOfTheSettingsFile)
{
    // Returns the permission bits, or 0 if stat fails.
    const auto modeOf = [](const std::filesystem::path& path) {
        struct stat st = {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(0);
    };
    EXPECT_TRUE(WriteProfileString("", "Language", "Polski"));
    ASSERT_TRUE(std::filesystem::exists(file()));
    EXPECT_EQ(modeOf(file()), 0600u);

    const auto dotfiles = m_dir / "dotfiles";
    std::filesystem::create_directory(dotfiles);
    std::filesystem::rename(file(), dotfiles / "settings.reg");
    std::filesystem::create_symlink("dotfiles/settings.reg", file());
    // The target is opened once directly and once through the link. Each time it is set to 0640
    // first, and the save must keep that mode and keep the link.
    for (const std::filesystem::path& named : { dotfiles / "settings.reg", file() }) {
        SCOPED_TRACE(named);
        ASSERT_EQ(::chmod(named.c_str(), 0640), 0);
        ASSERT_EQ(store().Open(named).status, SettingsLoadResult::Status::Loaded);
        EXPECT_TRUE(WriteProfileString("", "Language", named == file() ? "Deutsch" : "Svenska"));
        EXPECT_EQ(modeOf(dotfiles / "settings.reg"), 0640u);
        EXPECT_TRUE(std::filesystem::is_symlink(file()));
    }
    // The last save, made through the link, is the one that holds.
    EXPECT_EQ(GetProfileString("", "Language", "English"), "Deutsch");
}

TEST_F(SettingsStoreTest, KeysBeyondTheRegistryLimitsAreRefusedAndNeverWritten)
{
    // 512 names is the deepest path accepted.
    const std::string deepest = keyPath(512, "k");
    HKEY key = create(deepest.c_str());
    HKEY refused = nullptr;
    // One more level is refused both below the deep handle and as a full path.
    EXPECT_EQ(RegCreateKeyExA(key, "one more", KEY_ALL_ACCESS, &refused), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (deepest + "\\one more").c_str(), KEY_ALL_ACCESS, &refused),
        ERROR_INVALID_PARAMETER);
    // 65 names of 255 characters make a path of more than 16,000 characters, and that is refused
    // too.
    const std::string longest = keyPath(65, std::string(255, 'n'));
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, longest.c_str(), KEY_ALL_ACCESS, &refused),
        ERROR_INVALID_PARAMETER);
    EXPECT_EQ(refused, nullptr);
    // The deepest key is written once, not once for every key above it, and reads back.
    EXPECT_LT(std::filesystem::file_size(file()), deepest.size() + 200);
    ASSERT_EQ(store().Open(file()).status, SettingsLoadResult::Status::Loaded);
    EXPECT_NE(open(deepest.c_str()), nullptr);
}

TEST_F(SettingsStoreTest, SecondDamagedFileDoesNotReplaceTheFirst)
{
    writeFile(file(), "garbage 1");
    auto first = store().Open(file());
    writeFile(file(), "garbage 2");
    auto second = store().Open(file());
    ASSERT_EQ(second.status, SettingsLoadResult::Status::Damaged);
    // Each set-aside file gets its own name, so the first damaged copy is kept.
    EXPECT_NE(first.setAsidePath, second.setAsidePath);
    EXPECT_EQ(readFile(first.setAsidePath), "garbage 1");
    EXPECT_EQ(readFile(second.setAsidePath), "garbage 2");
}

TEST_F(SettingsStoreTest, FileThatCannotBeReadIsNeverWrittenOver)
{
    std::filesystem::create_directory(file()); // stands for any file we cannot read
    SettingsLoadResult r = store().Open(file());
    // A directory in the file's place cannot be read, and Open reports Unreadable with a reason.
    EXPECT_EQ(r.status, SettingsLoadResult::Status::Unreadable);
    EXPECT_EQ(r.failure.failure, IoFailure::CannotRead);
    EXPECT_FALSE(r.failure.reason.empty());
    // After a failed read, saves are refused so the unread file is not replaced.
    EXPECT_FALSE(WriteProfileInt("", "X", 1)); // refused, and the reason is there to show
    EXPECT_EQ(store().LastSaveResult().failure, IoFailure::CannotWrite);
    EXPECT_FALSE(store().LastSaveResult().reason.empty());
    // The refused value still stays in memory.
    EXPECT_EQ(GetProfileInt("", "X", 0), 1); // still in use for this run
    EXPECT_TRUE(std::filesystem::is_directory(file()));
}

TEST_F(SettingsStoreTest, MissingFolderIsCreatedOnFirstWrite)
{
    auto nested = m_dir.path() / "config" / "quindel-nemi" / "settings.reg";
    // A file in folders that do not exist loads as Missing, not as damaged.
    EXPECT_EQ(store().Open(nested).status, SettingsLoadResult::Status::Missing);
    // The first save creates the missing folders.
    EXPECT_TRUE(WriteProfileInt("Main", "X", 5));
    EXPECT_TRUE(std::filesystem::exists(nested));
}

TEST_F(SettingsStoreTest, BatchWritesOnceAtTheEnd)
{
    {
        // While the batch is alive nothing is saved, and the one save comes when it goes out of
        // scope.
        SettingsStore::Batch batch;
        WriteProfileInt("Main", "X", 1);
        WriteProfileInt("Main", "Y", 2);
        EXPECT_FALSE(std::filesystem::exists(file()));
    }
    ASSERT_EQ(store().Open(file()).status, SettingsLoadResult::Status::Loaded);
    EXPECT_EQ(GetProfileInt("Main", "Y", 0), 2);
}

// The child writes in an endless loop and reports each finished write through the pipe. Keys cycle
// through 50 names, so each name holds the newest index written to it.
TEST_F(SettingsStoreTest, KillBetweenWritesLosesNothingThatWasSet)
{
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // In the child only the write end of the pipe is used, and _exit codes 2 and 3 mark a failed
    // save or a failed report.
    if (child == 0) {
        close(pipeFds[0]);
        store().Open(file());
        for (int i = 0;; ++i) {
            if (!WriteProfileInt("Counter", "Value " + std::to_string(i % 50), i))
                _exit(2);
            if (write(pipeFds[1], &i, sizeof i) != sizeof i)
                _exit(3);
        }
    }
    close(pipeFds[1]);
    int last = -1, i = 0;
    // Reading stops once index 200 has been reported, or if the child closes the pipe by exiting.
    while (last < 200 && read(pipeFds[0], &i, sizeof i) == sizeof i)
        last = i;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeFds[0]);
    // The child must have died from SIGKILL, not from one of its own exits.
    ASSERT_TRUE(WIFSIGNALED(status));

    // The last 50 reported indexes cover every name. For example, last = 230 checks k = 181..230,
    // and "Value 31" must hold at least 181, since a later write may also have landed.
    ASSERT_EQ(store().Open(file()).status, SettingsLoadResult::Status::Loaded);
    // Every write the child reported done is in the file (later ones may be too).
    for (int k = std::max(0, last - 49); k <= last; ++k)
        EXPECT_GE(GetProfileInt("Counter", "Value " + std::to_string(k % 50), -1), k);
}

TEST_F(SettingsStoreTest, SavesRemoveTemporaryFilesThatKilledSavesLeftBehind)
{
    const auto folder = file().parent_path();
    // The temporary files of saves of the settings file.
    const auto entries = [&] {
        std::set<std::filesystem::path> names;
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            // Only names with the settings file's save-file prefix are collected.
            if (e.path().filename().string().rfind(".settings.reg.tmp-", 0) == 0)
                names.insert(e.path());
        }
        return names;
    };
    const auto otherFile = folder / ".other.ini.tmp-g7H8i9";
    const auto usersOwn = folder / ".settings.reg.tmp-backup";
    // Two files placed on purpose: one with another file's prefix, and one that has this file's
    // prefix but was not made by a save.
    for (const auto& p : { otherFile, usersOwn })
        writeFile(p, "part of a save");
    // The lock file that saves take turns with is made by the first.
    ASSERT_TRUE(WriteProfileInt("Main", "X", 2));
    // A snapshot of the folder taken before the killed save, so the difference is its leftover
    // file.
    const auto before = entries();
    // Killed at the first step where its temporary file has a name.
    qn::test::KillASaveThatLeavesAFile(folder, [&] { WriteProfileInt("Main", "X", 3); });
    auto leftover = entries();
    for (const auto& p : before)
        leftover.erase(p);
    // The killed save left exactly one new file.
    ASSERT_EQ(leftover.size(), 1u);
    const auto link = folder / ".settings.reg.tmp-j0K1l2";
    // A link whose name looks like a save file but points at the other file.
    std::filesystem::create_symlink(otherFile, link);

    ASSERT_TRUE(WriteProfileInt("Main", "X", 1));
    // The next save removes the leftover from the killed save.
    EXPECT_FALSE(std::filesystem::exists(*leftover.begin()));
    EXPECT_TRUE(std::filesystem::exists(otherFile)); // another file's, not ours to judge
    EXPECT_TRUE(std::filesystem::exists(usersOwn)); // named alike, but not made by a save
    EXPECT_TRUE(std::filesystem::is_symlink(link)); // only plain files are ever ours
    ASSERT_EQ(store().Open(file()).status, SettingsLoadResult::Status::Loaded);
    EXPECT_EQ(GetProfileInt("Main", "X", 0), 1);
}

TEST_F(SettingsStoreTest, ProfileValuesOfAnotherTypeGiveTheDefault)
{
    EXPECT_TRUE(WriteProfileString("Options", "Number", "12"));
    EXPECT_TRUE(WriteProfileInt("Options", "Text", 7));
    const uint8_t style[3] = { 1, 2, 3 };
    EXPECT_TRUE(WriteProfileBinary("", "Buttons style", style));
    // Asking for a value as another type gives the default, not a converted value.
    EXPECT_EQ(GetProfileInt("Options", "Number", -1), -1);
    EXPECT_EQ(GetProfileString("Options", "Text", "none"), "none");
    std::vector<uint8_t> data { 9 };
    // A failed binary read clears the output vector, which held 9 before.
    EXPECT_FALSE(GetProfileBinary("Options", "Number", data));
    EXPECT_TRUE(data.empty());
    // The section and value names match without regard to case.
    EXPECT_TRUE(GetProfileBinary("", "BUTTONS STYLE", data));
    EXPECT_EQ(data, (std::vector<uint8_t> { 1, 2, 3 }));
    EXPECT_EQ(GetProfileInt("Nowhere", "Nothing", 42), 42);
    // A handle comes back even for a section never written to, and the caller must close it.
    HKEY section = GetSectionKey("Color toolbar");
    ASSERT_NE(section, nullptr);
    RegCloseKey(section);
}

} // namespace

namespace {

// Another process that holds the settings lock beside file.
std::optional<qn::test::Holder> holdSettingsLock(const std::filesystem::path& file)
{
    // The lock file sits beside the settings file with a dot in front and ".lock" after the name,
    // e.g. settings.reg becomes .settings.reg.lock.
    const std::filesystem::path lockFile = file.parent_path() / ("." + file.filename().string() + ".lock");
    // The Holder is built in place from a callable that takes the lock, and the lock is released
    // when the Holder is reset or goes out of scope.
    return std::optional<qn::test::Holder>(std::in_place, [=] { return qn::test::HoldFileLock(lockFile); });
}

std::vector<std::filesystem::path> pendingFilesBeside(const std::filesystem::path& file)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with(file.filename().string() + SettingsStore::kPendingInfix))
            found.push_back(entry.path());
    return found;
}

} // namespace

// Changes that another program's hold on the lock kept from the file when the program ended are
// kept beside it, and the next start writes them in, on top of what the file holds then.
TEST_F(SettingsStoreTest, ChangesLeftAtTheEndWhileTheLockIsHeldGoInAtTheNextStart)
{
    SettingsStore ending;
    ending.Open(file());
    SettingsStore::KeyRef q, gone, sub;
    const uint8_t one[4] = { 1, 0, 0, 0 };
    // These changes are saved before the lock is taken, so they are on disk already.
    ASSERT_EQ(ending.CreateKey(ending.Root(), "Software\\Q", q, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(ending.SetValue(q, "Removed", REG_DWORD, one), ERROR_SUCCESS);
    ASSERT_EQ(ending.CreateKey(q, "Gone\\Below", gone, nullptr), ERROR_SUCCESS);
    // Another copy writes the file after this one read it.
    {
        SettingsStore other;
        other.Open(file());
        SettingsStore::KeyRef o;
        ASSERT_EQ(other.CreateKey(other.Root(), "Software\\Q", o, nullptr), ERROR_SUCCESS);
        ASSERT_EQ(other.SetValue(o, "From the other copy", REG_DWORD, one), ERROR_SUCCESS);
    }

    std::optional<qn::test::Holder> holder = holdSettingsLock(file());
    ASSERT_TRUE(holder->Holds());
    // With the lock held every change reports ERROR_WRITE_FAULT. The changes are still kept, as
    // the reads after the lock is released show.
    for (const TypedValue& v : everyKindOfValue())
        EXPECT_EQ(ending.SetValue(q, v.name, v.type, v.data), ERROR_WRITE_FAULT) << v.name;
    EXPECT_EQ(ending.DeleteValue(q, "Removed"), ERROR_WRITE_FAULT);
    EXPECT_EQ(ending.DeleteKey(q, "Gone", true), ERROR_WRITE_FAULT);
    EXPECT_EQ(ending.CreateKey(q, "New\\Sub", sub, nullptr), ERROR_WRITE_FAULT);
    // The result fails, and its reason names both the lock and the one pending file where the
    // changes went.
    const IoResult atExit = ending.WritePendingAtExit();
    EXPECT_FALSE(atExit);
    EXPECT_NE(atExit.reason.find("held the lock of the settings file"), std::string::npos) << atExit.reason;
    const std::vector<std::filesystem::path> kept = pendingFilesBeside(file());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(atExit.reason.find(kept.front().string()), std::string::npos) << atExit.reason;
    // The settings file itself has none of the refused changes.
    EXPECT_EQ(readFile(file()).find("Accents"), std::string::npos);

    // A start while the lock is still held has the changes, and keeps them for the next once more.
    {
        SettingsStore held;
        held.Open(file());
        SettingsStore::KeyRef k;
        // A start under the held lock already sees the pending changes.
        ASSERT_EQ(held.OpenKey(held.Root(), "Software\\Q\\New\\Sub", k), ERROR_SUCCESS);
        // The window that listens once it is up hears that they wait.
        std::vector<std::string> told;
        held.SetWaitListener([&](const std::string& reason) { told.push_back(reason); });
        // The listener is told once about the waiting changes as soon as it is set.
        EXPECT_EQ(told.size(), 1u);
        EXPECT_FALSE(held.WritePendingAtExit());
        // Still one pending file after another failed exit, so it was not duplicated.
        ASSERT_EQ(pendingFilesBeside(file()).size(), 1u);
    }

    // Releasing the lock lets the next start write the pending changes into the file and remove
    // the pending file.
    holder.reset();
    SettingsStore next;
    ASSERT_EQ(next.Open(file()).status, SettingsLoadResult::Status::Loaded);
    EXPECT_TRUE(next.WritePendingAtExit());
    EXPECT_TRUE(pendingFilesBeside(file()).empty());
    // Read back from the file alone.
    SettingsStore reader;
    ASSERT_EQ(reader.Open(file()).status, SettingsLoadResult::Status::Loaded);
    SettingsStore::KeyRef r, none;
    ASSERT_EQ(reader.OpenKey(reader.Root(), "software\\q", r), ERROR_SUCCESS);
    for (const TypedValue& v : everyKindOfValue()) {
        DWORD type = 0;
        std::vector<uint8_t> data;
        ASSERT_EQ(reader.QueryValue(r, v.name, &type, &data), ERROR_SUCCESS) << v.name;
        EXPECT_EQ(type, v.type) << v.name;
        EXPECT_EQ(data, v.data) << v.name;
    }
    // The other store's value survives, so the pending changes went in on top of the file, not in
    // place of it.
    EXPECT_EQ(reader.QueryValue(r, "From the other copy", nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(reader.QueryValue(r, "Removed", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reader.OpenKey(r, "Gone", none), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reader.OpenKey(r, "New\\Sub", none), ERROR_SUCCESS);
    // Nothing is left pending, so this exit succeeds.
    EXPECT_TRUE(reader.WritePendingAtExit());
}

// Two copies that ended while the lock was held: the later one's changes win, and a pending file
// that cannot be read is left as it is, holding up nothing.
TEST_F(SettingsStoreTest, PendingFilesGoInInTheOrderTheyWereKept)
{
    SettingsStore first, second;
    first.Open(file());
    second.Open(file());
    std::filesystem::create_directories(file().parent_path());
    // A pending file with suffix "0" that holds no settings and cannot be read as such.
    writeFile(file().string() + SettingsStore::kPendingInfix + "0", "not settings");
    {
        const std::optional<qn::test::Holder> holder = holdSettingsLock(file());
        ASSERT_TRUE(holder->Holds());
        const struct
        {
            SettingsStore& store;
            const char* value;
        } ends[] = { { first, "first" }, { second, "second" } };
        for (const auto& end : ends) {
            SettingsStore::KeyRef k;
            end.store.CreateKey(end.store.Root(), "Software\\Q", k, nullptr);
            const std::vector<uint8_t> text = bytes(end.value, true);
            EXPECT_EQ(end.store.SetValue(k, "Which", REG_SZ, text), ERROR_WRITE_FAULT);
            EXPECT_FALSE(end.store.WritePendingAtExit()) << end.value;
        }
        // The unreadable file plus one pending file for each store.
        EXPECT_EQ(pendingFilesBeside(file()).size(), 3u);
    }
    SettingsStore next;
    next.Open(file());
    SettingsStore::KeyRef k;
    ASSERT_EQ(next.OpenKey(next.Root(), "Software\\Q", k), ERROR_SUCCESS);
    std::vector<uint8_t> data;
    ASSERT_EQ(next.QueryValue(k, "Which", nullptr, &data), ERROR_SUCCESS);
    // The second store's value wins because its changes were kept later.
    EXPECT_EQ(data, bytes("second", true));
    // Only the unreadable pending file is left, untouched.
    EXPECT_EQ(pendingFilesBeside(file()), std::vector<std::filesystem::path> { file().string() + SettingsStore::kPendingInfix + "0" });
}
