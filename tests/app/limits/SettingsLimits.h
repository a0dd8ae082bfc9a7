#pragma once

// The limits of the settings, of INI and other text files, and of the readers' replies: each
// check makes a valid file just inside its limit and a hostile one just past it with Python (as
// another program would write them), and reads both through the program's own reader.

#include "app/FileTypes.h"
#include "app/PluginInstaller.h"
#include "app/SiteUrl.h"
#include "app/UpdateCheck.h"
#include "app/LoopbackUpdateFetch.h"
#include "iconfiles/ToolRunner.h"
#include "platform/AppProfile.h"
#include "platform/AtomicFile.h"
#include "platform/LogFont.h"
#include "platform/PrivateProfile.h"
#include "platform/ProgramPath.h"
#include "platform/SettingsStore.h"
#include "platform/WindowPlacement.h"
#include "support/DesktopFiles.h"
#include "support/IniFile.h"
#include "support/LanguageManager.h"
#include "support/WebGrab.h"
#include "support/archive/ArchiveFile.h"
#include "testutil/HttpsServer.h"
#include "testutil/TempSettings.h"
#include "ui/ButtonStyle.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace qn::test::limits {

namespace fs = std::filesystem;
using namespace qn::app;

// Runs a Python program (with argv[1] the path given, whose folder is made) that writes a file;
// false when it failed.
inline bool PythonWrites(const fs::path& file, const std::string& program)
{
    fs::create_directories(file.parent_path());
    const fs::path script = file.parent_path() / (file.filename().string() + ".py");
    std::ofstream(script) << "import sys\npath = sys.argv[1]\n" << program << "\n";
    return RunTool(std::string(kPython) + " " + Quote(script) + " " + Quote(file)) == 0;
}

// A Python program that writes a text file of exactly `size` bytes: `head`, then comment lines
// (of the mark given) filling it up, then `tail`, both given as Python expressions.
inline std::string PaddedText(const std::string& head, const std::string& tail, uint64_t size,
    const std::string& comment, const std::string& newline = "\\n")
{
    return "head = (" + head + ").encode()\ntail = (" + tail + ").encode()\nmark = b'" + comment
        + "'\nnl = b'" + newline + "'\nsize = " + std::to_string(size) + R"(
room = size - len(head) - len(tail)
line = mark + b'x' * 1000 + nl
count, rest = divmod(room, len(line))
if 0 < rest < len(mark) + len(nl):
    count, rest = count - 1, rest + len(line)
with open(path, 'wb') as f:
    f.write(head)
    f.write(line * count)
    if rest:
        f.write(mark + b'x' * (rest - len(mark) - len(nl)) + nl)
    f.write(tail)
    assert f.tell() == size
)";
}

// The file of `size` bytes: just inside the limit, made by the program given; one byte past it,
// the same file (read before) grown by an empty line, which the text's readers pass over.
inline bool InsideOrPast(const fs::path& file, uint64_t size, uint64_t limit, const std::string& program)
{
    if (size == limit)
        return PythonWrites(file, program);
    std::ofstream(file, std::ios::app | std::ios::binary) << '\n';
    return fs::file_size(file) == size;
}

// The text as a Python string literal.
inline std::string PythonText(const std::string& text)
{
    std::string literal = "'";
    for (const char c : text)
        literal += c == '\\' || c == '\'' ? std::string("\\") + c : std::string(1, c);
    return literal + "'";
}

// A settings file of one key holding one value (a Python expression of its line).
inline std::string SettingsFileProgram(
    const std::string& keyPath, const std::string& valueLine = "'\"kept\"=dword:00000007'")
{
    return "key = " + keyPath + "\nvalue = " + valueLine
        + "\n"
          "open(path, 'w', encoding='utf-8').write('Windows Registry Editor Version 5.00\\n\\n"
          "[HKEY_CURRENT_USER\\\\' + key + ']\\n' + value + '\\n\\n;; end of settings\\n')\n";
}

// The settings file of one case of a check, in a folder of its own.
inline fs::path SettingsFileIn(const fs::path& dir, int64_t which)
{
    return dir / std::to_string(which) / SettingsStore::kFileName;
}

// Opens the file in a store of its own; inside, the value of the key is there.
inline void ExpectSettingsRead(
    const fs::path& file, const std::string& keyPath, bool inside, const std::string& refusal)
{
    const uintmax_t size = fs::file_size(file);
    SettingsStore store;
    const SettingsLoadResult loaded = store.Open(file);
    if (inside) {
        ASSERT_EQ(loaded.status, SettingsLoadResult::Status::Loaded) << loaded.failure.reason;
        SettingsStore::KeyRef key;
        ASSERT_EQ(store.OpenKey(store.Root(), keyPath, key), ERROR_SUCCESS);
        DWORD type = 0;
        std::vector<uint8_t> data;
        ASSERT_EQ(store.QueryValue(key, "kept", &type, &data), ERROR_SUCCESS);
        EXPECT_EQ(type, DWORD(REG_DWORD));
        EXPECT_EQ(data, (std::vector<uint8_t> { 7, 0, 0, 0 }));
    } else {
        // Set aside whole, under another name, for the user to mend.
        ASSERT_EQ(loaded.status, SettingsLoadResult::Status::Damaged);
        EXPECT_NE(loaded.failure.reason.find(refusal), std::string::npos) << loaded.failure.reason;
        ASSERT_TRUE(fs::is_regular_file(loaded.setAsidePath)) << loaded.failure.reason;
        EXPECT_EQ(fs::file_size(loaded.setAsidePath), size);
    }
}

// The settings file is read up to 64 MB; a larger one is set aside with the limit named.
inline void CheckSettingsFileSize(const fs::path& dir)
{
    for (const uint64_t size : { SettingsStore::kMaxFileSize, SettingsStore::kMaxFileSize + 1 }) {
        const fs::path file = dir / SettingsStore::kFileName;
        ASSERT_TRUE(InsideOrPast(file, size, SettingsStore::kMaxFileSize,
            PaddedText("'Windows Registry Editor Version 5.00\\n\\n[HKEY_CURRENT_USER\\\\Limit]\\n"
                       "\"kept\"=dword:00000007\\n'",
                "';; end of settings\\n'", size, ";")));
        ASSERT_EQ(fs::file_size(file), size);
        ExpectSettingsRead(file, "Limit", size == SettingsStore::kMaxFileSize,
            "it is larger than the 64 MB a settings file may hold");
    }
}

// A key's name holds up to 255 characters, however many bytes each takes.
inline void CheckSettingsKeyName(const fs::path& dir)
{
    for (const size_t length : { kMaxKeyNameLength, kMaxKeyNameLength + 1 }) {
        const fs::path file = SettingsFileIn(dir, length);
        ASSERT_TRUE(PythonWrites(file, SettingsFileProgram("'\\u00e9' * " + std::to_string(length))));
        std::string name;
        for (size_t i = 0; i < length; ++i)
            name += "\xC3\xA9";
        ExpectSettingsRead(
            file, name, length == kMaxKeyNameLength, "a key name longer than 255 characters in line 3");
    }
}

// A key lies at most 512 levels below the root.
inline void CheckSettingsKeyDepth(const fs::path& dir)
{
    for (const int depth : { kMaxKeyDepth, kMaxKeyDepth + 1 }) {
        const fs::path file = SettingsFileIn(dir, depth);
        ASSERT_TRUE(
            PythonWrites(file, SettingsFileProgram("'\\\\'.join(['k'] * " + std::to_string(depth) + ")")));
        std::string path = "k";
        for (int level = 1; level < depth; ++level)
            path += "\\k";
        ExpectSettingsRead(file, path, depth == kMaxKeyDepth, "a key deeper than 512 levels in line 3");
    }
}

// A key's path below the root holds up to 16,384 bytes.
inline void CheckSettingsKeyPath(const fs::path& dir)
{
    for (const size_t length : { kMaxKeyPathLength, kMaxKeyPathLength + 1 }) {
        const fs::path file = SettingsFileIn(dir, length);
        // Names of 200 bytes and a shorter last one make up the length.
        const size_t full = (length - 1) / 201;
        std::string path;
        for (size_t i = 0; i < full; ++i)
            path += std::string(200, 'k') + "\\";
        path += std::string(length - path.size(), 'm');
        ASSERT_EQ(path.size(), length);
        ASSERT_TRUE(PythonWrites(file,
            SettingsFileProgram("'\\\\'.join(['k' * 200] * " + std::to_string(full) + ") + '\\\\' + 'm' * "
                + std::to_string(length - 201 * full))));
        ExpectSettingsRead(
            file, path, length == kMaxKeyPathLength, "a key path longer than 16384 bytes in line 3");
    }
}

// A text read from the settings holds up to 32,768 bytes; a longer one reads as missing, and the
// reader says so to whoever watches its reads.
inline void CheckStoredText(const fs::path& dir)
{
    for (const size_t length : { kMaxStoredText, kMaxStoredText + 1 }) {
        const fs::path file = SettingsFileIn(dir, length);
        ASSERT_TRUE(PythonWrites(file,
            SettingsFileProgram(PythonText(std::string(kProgramKeyPath) + "\\Limit"),
                "'\"Text\"=\"' + 'x' * " + std::to_string(length) + " + '\"'")));
        ASSERT_EQ(SettingsStore::Instance().Open(file).status, SettingsLoadResult::Status::Loaded);
        SStoredRead seen;
        SetStoredReadObserver([&](const SStoredRead& read) { seen = read; });
        const std::string text = ReadProfileText("Limit", "Text", "default");
        SetStoredReadObserver({});
        EXPECT_EQ(text, length == kMaxStoredText ? std::string(length, 'x') : "default");
        EXPECT_EQ(seen.kind, EStoredKind::Text);
        EXPECT_EQ(seen.max, int64_t(kMaxStoredText));
        EXPECT_EQ(seen.stored, length == kMaxStoredText);
    }
}

// A profile (INI) file is read up to 16 MB; past that every value reads as its default, and a
// write is refused with the limit named and leaves the file as it was.
inline void CheckProfileFile(const fs::path& dir)
{
    constexpr uint64_t kLimit = 16u << 20;
    for (const uint64_t size : { kLimit, kLimit + 1 }) {
        const fs::path file = dir / "profile.ini";
        ASSERT_TRUE(InsideOrPast(
            file, size, kLimit, PaddedText("'[Limit]\\r\\nkept=7\\r\\n'", "''", size, ";", "\\r\\n")));
        ASSERT_EQ(fs::file_size(file), size);
        char value[16] = {};
        GetPrivateProfileStringA("Limit", "kept", "none", value, sizeof value, file.c_str());
        EXPECT_EQ(std::string(value), size == kLimit ? "7" : "none");
        if (size == kLimit)
            continue;
        IoResult written;
        EXPECT_FALSE(WritePrivateProfileStringA("Limit", "new", "1", file.c_str(), &written));
        EXPECT_EQ(written.failure, IoFailure::TooLarge);
        EXPECT_NE(written.reason.find("the limit of " + std::to_string(kLimit) + " bytes"), std::string::npos)
            << written.reason;
        EXPECT_EQ(fs::file_size(file), size);
    }
}

// An INI file is read up to 64 MB; a larger one leaves the store empty with the limit named.
inline void CheckIniFile(const fs::path& dir)
{
    for (const uint64_t size : { CIniFile::kMaxFileSize, CIniFile::kMaxFileSize + 1 }) {
        const fs::path file = dir / "limit.ini";
        ASSERT_TRUE(InsideOrPast(file, size, CIniFile::kMaxFileSize,
            PaddedText("'[Limit]\\nkept=7\\n'", "'last=8\\n'", size, ";")));
        ASSERT_EQ(fs::file_size(file), size);
        CIniFile ini;
        IoResult read;
        ini.Load(file.string(), true, false, &read);
        if (size == CIniFile::kMaxFileSize) {
            EXPECT_TRUE(read) << read.reason;
            EXPECT_EQ(ini.GetString("Limit", "kept", ""), "7");
            EXPECT_EQ(ini.GetString("Limit", "last", ""), "8");
        } else {
            EXPECT_EQ(read.failure, IoFailure::TooLarge);
            EXPECT_NE(read.reason.find("the limit of " + std::to_string(CIniFile::kMaxFileSize) + " bytes"),
                std::string::npos)
                << read.reason;
            EXPECT_TRUE(ini.IsEmpty());
        }
    }
}

// A line of an INI file holds up to 99,999 characters, in any script and with either line end;
// a longer one ends the text there, the lines before it kept.
inline void CheckIniLine(const fs::path& dir)
{
    for (const size_t length : { CIniFile::kMaxLineLength, CIniFile::kMaxLineLength + 1 }) {
        const fs::path file = dir / (std::to_string(length) + ".ini");
        ASSERT_TRUE(PythonWrites(file,
            "open(path, 'w', encoding='utf-8', newline='\\r\\n').write('[Limit]\\nbefore=1\\nlong=' + "
            "'\\u00e9' * "
                + std::to_string(length - 5) + " + '\\nafter=2\\n')"));
        CIniFile ini;
        IoResult read;
        ini.Load(file.string(), true, false, &read);
        ASSERT_TRUE(read) << read.reason;
        EXPECT_EQ(ini.GetString("Limit", "before", ""), "1");
        const bool inside = length == CIniFile::kMaxLineLength;
        EXPECT_EQ(ini.GetString("Limit", "long", "").size(), inside ? 2 * (length - 5) : 0u);
        EXPECT_EQ(ini.GetString("Limit", "after", ""), inside ? "2" : "");
    }
}

// A numbered list gives up to 4,096 items; past that the count as stored tells the caller that
// the rest was left out.
inline void CheckIniNumberedList(const fs::path& dir)
{
    for (const int count : { CIniFile::kMaxNumberedItems, CIniFile::kMaxNumberedItems + 1 }) {
        const fs::path file = dir / (std::to_string(count) + ".ini");
        ASSERT_TRUE(PythonWrites(file,
            "n = " + std::to_string(count)
                + "\nopen(path, 'w').write('[Limit]\\nList.Count=%d\\n' % n"
                  " + ''.join('List.%d=item %d\\n' % (i, i) for i in range(n)))"));
        CIniFile ini;
        ini.Load(file.string(), true, false);
        std::vector<std::string> items;
        EXPECT_EQ(ini.GetStringArray("Limit", "List", items, true), count);
        ASSERT_EQ(items.size(), size_t(CIniFile::kMaxNumberedItems));
        EXPECT_EQ(items.back(), "item " + std::to_string(CIniFile::kMaxNumberedItems - 1));
    }
}

// A table gives up to 65,536 items in all; the rows past that come empty, each row's count as
// stored telling the caller what was left out.
inline void CheckIniTable(const fs::path& dir)
{
    for (const int items : { CIniFile::kMaxTableItems, CIniFile::kMaxTableItems + 1 }) {
        const fs::path file = dir / (std::to_string(items) + ".ini");
        // Rows of 32 items, and one more row of what is left.
        ASSERT_TRUE(PythonWrites(file,
            "n = " + std::to_string(items)
                + "\nrows = [32] * (n // 32) + ([n % 32] if n % 32 else [])\n"
                  "lines = ['[Limit]', 'T.Counts=%d' % len(rows)]\n"
                  "for r, width in enumerate(rows):\n"
                  "    lines.append('T.%d.Count=%d' % (r, width))\n"
                  "    lines += ['T.%d.%d=%d' % (r, i, r * 32 + i) for i in range(width)]\n"
                  "open(path, 'w').write('\\n'.join(lines) + '\\n')"));
        CIniFile ini;
        ini.Load(file.string(), true, false);
        std::vector<std::vector<std::string>> rows;
        const int stored = (items + 31) / 32;
        EXPECT_EQ(ini.GetStringTable("Limit", "T", rows, true), stored);
        ASSERT_EQ(rows.size(), size_t(stored));
        size_t read = 0;
        for (const auto& row : rows)
            read += row.size();
        EXPECT_EQ(read, size_t(CIniFile::kMaxTableItems));
        EXPECT_EQ(
            rows[CIniFile::kMaxTableItems / 32 - 1].back(), std::to_string(CIniFile::kMaxTableItems - 1));
        if (items > CIniFile::kMaxTableItems) {
            EXPECT_TRUE(rows.back().empty());
            EXPECT_EQ(ini.GetInt("Limit", "T." + std::to_string(stored - 1) + ".Count", 0), 1);
        }
    }
}

// The version line of the update check's reply holds up to 16 characters; a longer one is no
// version, and the check says it failed.
inline void CheckVersionLine(const fs::path& dir)
{
    for (const size_t length : { size_t(16), size_t(17) }) {
        const fs::path file = dir / (std::to_string(length) + ".txt");
        ASSERT_TRUE(PythonWrites(file,
            "open(path, 'w', newline='').write('1.' + '2' * " + std::to_string(length - 2)
                + " + '\\r\\nA <b>newer</b> version.\\r\\n')"));
        const std::vector<uint8_t> body = ReadBytes(file);
        const SUpdateReply reply = ReadUpdateReply(
            true, 200, std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
        EXPECT_EQ(reply.result, length == 16 ? "1." + std::string(14, '2') : std::string(kUpdateError));
    }
}

// The translators' tool compares language files of up to 16 MB, as the list of languages takes
// them: one past it is no language at all.
inline void CheckLanguageFile(const fs::path& dir)
{
    constexpr uint64_t kLimit = 16u << 20;
    for (const uint64_t size : { kLimit, kLimit + 1 }) {
        ASSERT_TRUE(InsideOrPast(dir / "English.lng", size, kLimit,
            PaddedText("'[Info]\\r\\nprogram=Quindel\\r\\nversion=900\\r\\nname=English\\r\\n[Main]\\r\\n1="
                       "Open\\r\\n'",
                "'2=Close\\r\\n'", size, ";", "\\r\\n")));
        const std::string german
            = "[Info]\\nprogram=Quindel\\nversion=900\\nname=Deutsch\\n[Main]\\n2=Schliessen\\n";
        ASSERT_TRUE(PythonWrites(dir / "German.lng", "open(path, 'w').write('" + german + "')"));
        SetProgramFolder(dir);
        const CLanguageManager languages(CLanguageManager::kProgramWord, CLanguageManager::kMinFileVersion);
        const IoResult r = languages.FindDiffs("English", "German", {});
        SetProgramFolder({});
        EXPECT_TRUE(r) << r.reason;
        if (size == kLimit) {
            ASSERT_EQ(languages.GetLanguageCount(), 2);
            const std::vector<uint8_t> completed = ReadBytes(dir / "German_NEW.lng");
            const std::string text(completed.begin(), completed.end());
            EXPECT_NE(text.find("[Main]\r\n1=Open\r\n"), std::string::npos);
            EXPECT_NE(text.find("2=Schliessen\r\n"), std::string::npos);
            fs::remove(dir / "German_NEW.lng");
        } else {
            EXPECT_EQ(languages.GetLanguageCount(), 1);
            EXPECT_FALSE(fs::exists(dir / "German_NEW.lng"));
        }
    }
}

// Desktop folders of their own: none of the machine's.
inline SDesktopDirs DesktopFolders(const fs::path& dir)
{
    SDesktopDirs dirs;
    dirs.configHome = dir / "config";
    dirs.dataHome = dir / "data";
    fs::create_directories(dirs.configHome);
    fs::create_directories(dirs.dataHome / "applications");
    fs::create_directories(dirs.dataHome / "mime");
    return dirs;
}

// A desktop entry and a default list are read up to 1 MB: past that the desktop has no such
// entry, and no such default.
inline void CheckDesktopKeyFiles(const fs::path& dir)
{
    constexpr uint64_t kLimit = 1u << 20;
    for (const uint64_t size : { kLimit, kLimit + 1 }) {
        const SDesktopDirs dirs = DesktopFolders(dir);
        ASSERT_TRUE(InsideOrPast(dirs.dataHome / "applications" / "limit-viewer.desktop", size, kLimit,
            PaddedText("'[Desktop Entry]\\nType=Application\\nName=Limit\\nExec=limit-viewer %f\\n'",
                "'MimeType=image/x-limit;\\n'", size, "#")));
        // The entry the desktop falls back on when no default list names one.
        ASSERT_TRUE(PythonWrites(dirs.dataHome / "applications" / "a-viewer.desktop",
            "open(path, 'w').write('[Desktop "
            "Entry]\\nType=Application\\nExec=a-viewer\\nMimeType=image/x-limit;\\n')"));
        ASSERT_TRUE(InsideOrPast(dirs.configHome / "mimeapps.list", size, kLimit,
            PaddedText(
                "'[Default Applications]\\n'", "'image/x-limit=limit-viewer.desktop;\\n'", size, "#")));
        const bool inside = size == kLimit;
        EXPECT_EQ(DesktopEntryValue("limit-viewer.desktop", "Exec", dirs), inside ? "limit-viewer %f" : "");
        EXPECT_EQ(
            DefaultApplication("image/x-limit", dirs), inside ? "limit-viewer.desktop" : "a-viewer.desktop");
    }
}

// The MIME database's glob list is read up to 8 MB: past that no name has a type from it.
inline void CheckMimeGlobList(const fs::path& dir)
{
    constexpr uint64_t kLimit = 8u << 20;
    for (const uint64_t size : { kLimit, kLimit + 1 }) {
        const SDesktopDirs dirs = DesktopFolders(dir);
        ASSERT_TRUE(InsideOrPast(dirs.dataHome / "mime" / "globs2", size, kLimit,
            PaddedText("'# glob list\\n'", "'50:image/x-limit:*.qnlimit\\n'", size, "#")));
        EXPECT_EQ(MimeTypeOfPath("picture.qnlimit", dirs), size == kLimit ? "image/x-limit" : "");
    }
}

// The program changes the user's mimeapps.list of up to 1 MB; a larger one is left as it is.
inline void CheckMimeAppsList(const fs::path& dir)
{
    constexpr uint64_t kLimit = 1u << 20;
    for (const uint64_t size : { kLimit, kLimit + 1 }) {
        const fs::path list = dir / std::to_string(size) / "mimeapps.list";
        ASSERT_TRUE(PythonWrites(list,
            PaddedText("'[Default Applications]\\nimage/x-icon=other.desktop;\\n'",
                "'[Added Associations]\\n'", size, "#")));
        const std::vector<uint8_t> before = ReadBytes(list);
        const bool changed = ChangeDefaultHandlers(list, { SDefaultChange { "image/x-icon", true, {} } });
        EXPECT_EQ(changed, size == kLimit);
        if (size == kLimit) {
            EXPECT_EQ(ReadBytes(list).size(), size + std::string(kDesktopFileId).size() + 1);
        } else {
            EXPECT_EQ(ReadBytes(list), before);
        }
    }
}

// The plug-in file is copied up to 64 MB; a larger one is refused with the limit named, and
// nothing takes the plug-in's place.
inline void CheckPluginFile(const fs::path& dir)
{
    constexpr uint64_t kLimit = 64ull << 20;
    for (const uint64_t size : { kLimit, kLimit + 1 }) {
        const fs::path program = dir / std::to_string(size) / "program",
                       plugins = dir / std::to_string(size) / "plug-ins";
        fs::create_directories(plugins);
        // What the copy takes is the file's bytes, whatever they hold: a sparse file of the size
        // after an executable's first mark costs no disk.
        ASSERT_TRUE(PythonWrites(program / PluginFileName(true),
            "f = open(path, 'wb')\nf.write(b'MZ')\nf.truncate(" + std::to_string(size) + ")"));
        IoResult failure;
        const EPluginCopy copied = InstallPlugin(program, true, plugins.string(), false, &failure);
        if (size == kLimit) {
            EXPECT_EQ(copied, EPluginCopy::Copied) << failure.reason;
            EXPECT_EQ(fs::file_size(plugins / PluginFileName(true)), size);
        } else {
            EXPECT_EQ(copied, EPluginCopy::Failed);
            EXPECT_EQ(failure.failure, IoFailure::TooLarge);
            EXPECT_NE(
                failure.reason.find("the limit of " + std::to_string(kLimit) + " bytes"), std::string::npos)
                << failure.reason;
            EXPECT_FALSE(fs::exists(plugins / PluginFileName(true)));
        }
    }
}

// The update check takes a reply of up to 64 KB from the site; a larger one is no reply, and the
// check says it failed.
inline void CheckUpdateReply(const fs::path&)
{
    for (const size_t size : { kMaxVersionReply, kMaxVersionReply + 1 }) {
        // The server reads the reply's \r\n as the two characters.
        HttpsServer server({ "--version-reply", "11.2\\r\\n" + std::string(size - 6, 'x') });
        ASSERT_TRUE(server.Running());
        const FetchReply fetch = LoopbackUpdateFetch(server);
        const SUpdateReply reply
            = RunUpdateCheck(kCheckByUser, UpdateRequestUrl(server.Url("/"), "", kCheckByUser), fetch, {});
        EXPECT_EQ(reply.result, size == kMaxVersionReply ? "11.2" : kUpdateError);
        if (size == kMaxVersionReply) {
            EXPECT_EQ(reply.extra.size(), size - 6 + 1);
        }
    }
}

// A Python function that writes an archive of the program's container: `prefix` bytes of
// another file, the members' packed bytes, a directory of old-style records with `pad` unused
// bytes after them, and the trailer. The prefix and the pad are zeros left as holes in the file.
constexpr const char* kArchiveWriter = R"(import struct, zlib
def archive(path, prefix, data, records, pad=0):
    f = open(path, 'wb')
    f.seek(prefix)
    f.write(data)
    d = struct.pack('<I', len(records))
    for name, offset, packed, size, crc, flags in records:
        d += name.encode().ljust(24, b'\0') + struct.pack('<6I', offset, packed, size, crc, 0, flags)
    f.write(d)
    f.seek(pad, 1)
    end = prefix + len(data)
    f.write(struct.pack('<IIiI', 0x56425273, len(data), end - (end + len(d) + pad + 16), 4))
)";

// An archive's directory holds up to 64 MB as stored: one past it is refused with the limit named.
// A directory of a million members would cost seconds to list; one member's record followed by
// unused bytes is read the same way up to the limit.
inline void CheckArchiveDirectory(const fs::path& dir)
{
    for (const uint64_t size : { kMaxArchiveDirectory, kMaxArchiveDirectory + 1 }) {
        const fs::path file = dir / (std::to_string(size) + ".dat");
        ASSERT_TRUE(PythonWrites(file,
            std::string(kArchiveWriter)
                + "archive(path, 0, b'kept', [('member.txt', 0, 4, 4, zlib.crc32(b'kept'), 0)], "
                + std::to_string(size) + " - 4 - 48)"));
        CArchiveFile archive(file.string(), false);
        if (size == kMaxArchiveDirectory) {
            ASSERT_FALSE(archive.Failed()) << archive.LastResult().reason;
            EXPECT_EQ(archive.ReadMemberAsString("member.txt"), "kept");
        } else {
            ASSERT_TRUE(archive.Failed());
            EXPECT_EQ(archive.LastResult().failure, IoFailure::TooLarge);
            EXPECT_NE(
                archive.LastResult().reason.find("the limit of 67108864 bytes (64 MB)"), std::string::npos)
                << archive.LastResult().reason;
        }
    }
}

// An archive member is read up to 256 MB. Deflate packs 256 MB of zeros into a quarter of a
// megabyte, so the member just inside costs only its unpacked bytes; the one past it says a byte
// more and is refused with the limit named before anything is unpacked.
inline void CheckArchiveMember(const fs::path& dir)
{
    const fs::path file = dir / "member.dat";
    ASSERT_TRUE(PythonWrites(file,
        std::string(kArchiveWriter)
            + "c = zlib.compressobj(9)\nchunk = bytes(1 << 20)\nparts = []\ncrc = 0\n"
              "for i in range(256):\n    parts.append(c.compress(chunk))\n    crc = zlib.crc32(chunk, crc)\n"
              "data = b''.join(parts) + c.flush()\n"
              "archive(path, 0, data, [('inside.bin', 0, len(data), 1 << 28, crc, 0x11), "
              "('past.bin', 0, len(data), (1 << 28) + 1, crc, 0x11)])"));
    CArchiveFile archive(file.string(), false);
    ASSERT_FALSE(archive.Failed()) << archive.LastResult().reason;
    std::vector<uint8_t> bytes;
    // Its check sum is left out: it is the size that is on trial here.
    ASSERT_TRUE(archive.ReadMember("inside.bin", false, bytes)) << archive.LastResult().reason;
    ASSERT_EQ(bytes.size(), CArchiveFile::kMaxMemberSize);
    EXPECT_EQ(bytes.front() | bytes.back(), 0);
    EXPECT_FALSE(archive.ReadMember("past.bin", true, bytes));
    EXPECT_EQ(archive.LastResult().failure, IoFailure::TooLarge);
    EXPECT_NE(archive.LastResult().reason.find("the limit of 268435456 bytes (256 MB)"), std::string::npos)
        << archive.LastResult().reason;
}

// An INI file kept as an archive's member is saved by writing the archive again with every other
// member: an archive of more than 1 GB is not rewritten, and the refusal names the limit. Only
// the side past the limit is made: a save of an archive just inside it would read and write a
// gigabyte twice over, whatever the archive's shape.
inline void CheckMemberSaveArchive(const fs::path& dir)
{
    constexpr uint64_t kLimit = 1ull << 30;
    const fs::path file = dir / "large.dat";
    // Another file's gigabyte (sparse), then the archive with its one member.
    ASSERT_TRUE(PythonWrites(file,
        std::string(kArchiveWriter) + "text = b'[Limit]\\nkept=7\\n'\nsize = " + std::to_string(kLimit + 1)
            + "\narchive(path, size - len(text) - 4 - 48 - 16, text, "
              "[('settings.ini', 0, len(text), len(text), zlib.crc32(text), 0)])"));
    ASSERT_EQ(fs::file_size(file), kLimit + 1);
    CIniFile ini;
    IoResult read;
    ini.Load(file.string() + "|settings.ini", true, false, &read);
    ASSERT_TRUE(read) << read.reason;
    EXPECT_EQ(ini.GetString("Limit", "kept", ""), "7");
    ini.WriteString("Limit", "new", "8");
    IoResult saved;
    EXPECT_FALSE(ini.Save(nullptr, &saved));
    EXPECT_EQ(saved.failure, IoFailure::TooLarge);
    EXPECT_NE(saved.reason.find("the limit of " + std::to_string(kLimit) + " bytes"), std::string::npos)
        << saved.reason;
    EXPECT_EQ(fs::file_size(file), kLimit + 1);
    EXPECT_EQ(CIniFile(file.string() + "|settings.ini", true, false).GetString("Limit", "new", ""), "");
}

// A stored button style takes up to 4,096 bytes (the style, then room for what a later version
// keeps after it); a longer one reads as missing, the style staying the default, and the read
// says so to whoever watches.
inline void CheckStoredButtonStyle(const fs::path& dir)
{
    const SButtonStyle office = g_buttonStylePresets[5].style;
    ASSERT_NE(office, g_buttonStylePresets[0].style);
    std::string values;
    for (const SButtonStateStyle& state : office.states)
        for (const int32_t v : state.offsets)
            values += std::to_string(v) + ", ";
    for (const size_t size : { size_t(4096), size_t(4097) }) {
        const fs::path file = SettingsFileIn(dir, size);
        ASSERT_TRUE(PythonWrites(file,
            "import struct\nstyle = struct.pack('<18i', " + values + ") + bytes(" + std::to_string(size)
                + " - 72)\n"
                + SettingsFileProgram(PythonText(kProgramKeyPath),
                    "'\"Buttons style\"=hex:' + ','.join('%02x' % b for b in style)")));
        ASSERT_EQ(SettingsStore::Instance().Open(file).status, SettingsLoadResult::Status::Loaded);
        ResetInterfaceSettings();
        SStoredRead seen;
        SetStoredReadObserver([&](const SStoredRead& read) {
            if (read.entry == "Buttons style")
                seen = read;
        });
        LoadInterfaceSettings();
        SetStoredReadObserver({});
        EXPECT_EQ(g_buttonsStyle, size == 4096 ? office : g_buttonStylePresets[0].style);
        EXPECT_EQ(seen.max, 4096);
        EXPECT_EQ(seen.stored, size == 4096);
    }
    ResetInterfaceSettings();
}

// A text of a language file that refers to another follows at most 8 references: a longer
// chain (or a loop) gives the built-in text.
inline void CheckLanguageReferences(const fs::path& dir)
{
    for (const int references :
        { CLanguageManager::kMaxReferenceDepth, CLanguageManager::kMaxReferenceDepth + 1 }) {
        const fs::path folder = dir / std::to_string(references);
        ASSERT_TRUE(PythonWrites(folder / "English.lng",
            "n = " + std::to_string(references)
                + "\nopen(path, "
                  "'w').write('[Info]\\nprogram=Quindel\\nversion=900\\nname=English\\n[Main]\\n'"
                  " + ''.join('k%d=[Main]/k%d\\n' % (i, i + 1) for i in range(n)) + 'k%d=Found\\n' % n)"));
        SetProgramFolder(folder);
        CLanguageManager languages(CLanguageManager::kProgramWord, CLanguageManager::kMinFileVersion);
        IoResult read;
        languages.SelectLanguage("English", &read);
        SetProgramFolder({});
        ASSERT_TRUE(read) << read.reason;
        EXPECT_EQ(languages.LookupText("Main", "k0", "Built in"),
            references == CLanguageManager::kMaxReferenceDepth ? "Found" : "Built in");
    }
}

// Downloads each path from a loopback server: the first is just inside a limit and read whole
// (its body given), the second just past it, and the download fails saying `said`.
inline void ExpectDownloads(
    const std::string& inside, const std::string& body, const std::string& past, const std::string& said)
{
    HttpsServer server;
    ASSERT_TRUE(server.Running());
    for (const std::string& path : { inside, past }) {
        CWebGrab grab;
        grab.SetCertificateAuthorities(server.Authority());
        std::string text;
        EXPECT_EQ(grab.DownloadToString(server.Url(path), text, "limits"), path == inside) << path;
        if (path == inside)
            EXPECT_EQ(text, body) << path;
        else
            EXPECT_NE(grab.GetStatusText().find(said), std::string::npos)
                << path << ": " << grab.GetStatusText();
    }
}

// A download takes up to 1 MB where its caller sets no other cap.
inline void CheckDownloadSize(const fs::path&)
{
    const size_t cap = CWebGrab::kDefaultMaxBytes;
    ExpectDownloads("/bytes/" + std::to_string(cap), std::string(cap, 'x'),
        "/bytes/" + std::to_string(cap + 1), "larger than " + std::to_string(cap) + " bytes");
}

// A download follows up to 5 redirects.
inline void CheckRedirects(const fs::path&)
{
    ExpectDownloads("/redirect/" + std::to_string(CWebGrab::kMaxRedirects), "arrived",
        "/redirect/" + std::to_string(CWebGrab::kMaxRedirects + 1), "edirect");
}

// A stored font's sizes read up to 4,096 pixels, its angles up to 3,600 tenths of a degree and its
// weight up to 1,000; beyond, each reads as its nearest end.
inline void CheckStoredFont(const fs::path& dir)
{
    for (const int past : { 0, 1 }) {
        const fs::path file = SettingsFileIn(dir, past);
        const std::string numbers = std::to_string(LOGFONT::kMaxStoredPixels + past) + ", "
            + std::to_string(-LOGFONT::kMaxStoredPixels - past) + ", "
            + std::to_string(LOGFONT::kMaxStoredAngle + past) + ", "
            + std::to_string(-LOGFONT::kMaxStoredAngle - past) + ", "
            + std::to_string(LOGFONT::kMaxStoredWeight + past);
        ASSERT_TRUE(PythonWrites(file,
            "import struct\nfont = struct.pack('<5i8B32s', " + numbers
                + ", 0, 0, 0, 0, 0, 0, 4, 0, b'DejaVu Sans')\n"
                + SettingsFileProgram(PythonText(std::string(kProgramKeyPath) + "\\Limit"),
                    "'\"Font\"=hex:' + ','.join('%02x' % b for b in font)")));
        ASSERT_EQ(SettingsStore::Instance().Open(file).status, SettingsLoadResult::Status::Loaded);
        std::vector<uint8_t> stored;
        ASSERT_TRUE(ReadProfileBytes("Limit", "Font", stored, LOGFONT::kStoredSize, LOGFONT::kStoredSize));
        const std::optional<LOGFONT> font = LOGFONT::FromStored(stored);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->lfHeight, LOGFONT::kMaxStoredPixels);
        EXPECT_EQ(font->lfWidth, -LOGFONT::kMaxStoredPixels);
        EXPECT_EQ(font->lfEscapement, LOGFONT::kMaxStoredAngle);
        EXPECT_EQ(font->lfOrientation, -LOGFONT::kMaxStoredAngle);
        EXPECT_EQ(font->lfWeight, LOGFONT::kMaxStoredWeight);
        EXPECT_EQ(std::string(font->lfFaceName.data()), "DejaVu Sans");
    }
}

// A stored window place reads positions and sizes up to 32,767 pixels; beyond, each reads as
// that far.
inline void CheckStoredPlacement(const fs::path& dir)
{
    for (const int past : { 0, 1 }) {
        const fs::path file = SettingsFileIn(dir, past);
        const int far = kMaxWindowCoordinate + past;
        ASSERT_TRUE(PythonWrites(file,
            SettingsFileProgram(PythonText(std::string(kProgramKeyPath) + "\\Limit"),
                "'\"Placement\"=\"%d,%d,%d,%d,1,0\"' % (" + std::to_string(-far) + ", " + std::to_string(-far)
                    + ", " + std::to_string(far) + ", " + std::to_string(far) + ")")));
        ASSERT_EQ(SettingsStore::Instance().Open(file).status, SettingsLoadResult::Status::Loaded);
        const std::optional<SPlacement> placement = ParsePlacement(ReadProfileText("Limit", "Placement", ""));
        ASSERT_TRUE(placement);
        EXPECT_EQ(placement->rect.left, -kMaxWindowCoordinate);
        EXPECT_EQ(placement->rect.top, -kMaxWindowCoordinate);
        EXPECT_EQ(placement->rect.right, kMaxWindowCoordinate);
        EXPECT_EQ(placement->rect.bottom, kMaxWindowCoordinate);
    }
}

// A save over a symbolic link writes the file at the end of up to 40 links; a longer chain is
// refused with the limit named, and every link stays.
inline void CheckLinksFollowed(const fs::path& dir)
{
    for (const int links : { 40, 41 }) {
        const fs::path folder = dir / std::to_string(links);
        ASSERT_TRUE(PythonWrites(folder / "file",
            "import os\nopen(path, 'w').write('old')\nfolder = os.path.dirname(path)\n"
            "for i in range("
                + std::to_string(links)
                + "):\n"
                  "    os.symlink('file' if i == 0 else 'link%d' % (i - 1), os.path.join(folder, 'link%d' % "
                  "i))"));
        const fs::path start = folder / ("link" + std::to_string(links - 1));
        const IoResult written = WriteFileAtomically(start, "new");
        const std::vector<uint8_t> text = ReadBytes(folder / "file");
        if (links == 40) {
            EXPECT_TRUE(written) << written.reason;
            EXPECT_EQ(std::string(text.begin(), text.end()), "new");
        } else {
            EXPECT_FALSE(written);
            EXPECT_NE(written.reason.find("more than 40 symbolic links"), std::string::npos)
                << written.reason;
            EXPECT_EQ(std::string(text.begin(), text.end()), "old");
        }
        EXPECT_TRUE(fs::is_symlink(start));
    }
}

// The language's part of the site's paths is a plain word of up to 16 characters; a longer one
// leaves the part out.
inline void CheckSitePathWord(const fs::path&)
{
    for (const size_t length : { size_t(16), size_t(17) }) {
        const std::string word(length, 'w');
        const std::string url = qn::app::BuildSiteUrl("$LNG/icon-editor/", word, false);
        EXPECT_EQ(url.find("/" + word + "/icon-editor/") != std::string::npos, length == 16) << url;
        EXPECT_NE(url.find("/icon-editor/"), std::string::npos) << url;
    }
}

} // namespace qn::test::limits
