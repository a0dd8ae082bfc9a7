#pragma once

// One INI-format text file, queried by section and key. In private-profile
// mode every query and write goes to the file through the profile calls; in
// memory mode the file is read once into maps, writes change memory and Save
// writes the text out. Section and key names are folded to lower case (ASCII
// letters) unless the store is case-sensitive; values never are.
//
// A name of the form archive|member names a member of the program's archive
// container when the text before its last "|" is an archive file (so the
// archive's path may hold a "|" too); any other name, a folder's "|" included,
// is a plain file. A member store is always in memory, and Save writes its
// text back as that member (block-sorted), keeping the archive's other members.

#include "platform/IoResult.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CIniFile
{
public:
    // A line longer than this many characters ends the parse; the lines before it are kept.
    static constexpr size_t kMaxLineLength = 99999;
    static constexpr uint64_t kMaxFileSize = 64u << 20;
    // Counts read from a file (numbered lists and tables) are capped, so a
    // damaged count cannot make us build millions of empty items; the readers
    // still return the count as stored.
    static constexpr int kMaxNumberedItems = 4096;
    static constexpr int kMaxTableItems = 65536;
    // What a private-profile read returns at most, as the system's call does with the buffer used here.
    static constexpr uint32_t kProfileBufferSize = 2048;

    CIniFile();
    CIniFile(const std::string& name, bool inMemory, bool caseSensitive);

    // In memory mode a file that cannot be read leaves the store empty; result
    // (when given) then says why. A missing or damaged archive member gives an
    // empty store too.
    void Load(const std::string& name, bool inMemory, bool caseSensitive, IoResult* result = nullptr);
    // As Load, from the bytes of the file name already read by the caller, for a file read once
    // and asked more than once: a private-profile store answers from them until it writes the
    // file, a store in memory parses them. An archive member's name is read as Load reads it.
    void LoadBytes(const std::string& name, std::string bytes, bool inMemory, bool caseSensitive);
    void Parse(std::string_view text, bool clear, bool caseSensitive);
    bool IsEmpty() const;
    // Into text when given (lines end in LF); otherwise replaces the file
    // (temporary file and rename; lines end in CR LF), with the reason of a
    // failure in result.
    bool Save(std::string* text = nullptr, IoResult* result = nullptr) const;

    std::string GetString(
        std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // The stored value, without copying: null when absent (and always in private-profile mode).
    const std::string* FindValue(std::string_view section, std::string_view key) const;
    std::string FindKeyByValue(std::string_view section, std::string_view value) const;
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;
    double GetDouble(std::string_view section, std::string_view key, double defaultValue) const;

    int GetIntList(
        std::string_view section, std::string_view key, std::vector<int>& values, bool clear) const;
    int GetDoubleList(
        std::string_view section, std::string_view key, std::vector<double>& values, bool clear) const;
    int GetFloatList(
        std::string_view section, std::string_view key, std::vector<float>& values, bool clear) const;
    int GetIntArray(std::string_view section, std::string_view key, int* values, int maxCount) const;
    int GetDoubleArray(std::string_view section, std::string_view key, double* values, int maxCount) const;
    RECT GetRect(std::string_view section, std::string_view key, RECT defaultRect) const;
    // Items between commas; a backslash at the end of an item stands for a comma inside it.
    int GetStringList(
        std::string_view section, std::string_view key, std::vector<std::string>& items, bool clear) const;
    int GetStringArray(
        std::string_view section, std::string_view key, std::vector<std::string>& items, bool clear) const;
    int GetStringTable(std::string_view section, std::string_view key,
        std::vector<std::vector<std::string>>& rows, bool clear) const;

    bool GetStruct(std::string_view section, std::string_view key, void* data, uint32_t size) const;
    bool WriteStruct(std::string_view section, std::string_view key, const void* data, uint32_t size);

    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInt(std::string_view section, std::string_view key, int value);
    bool WriteDouble(std::string_view section, std::string_view key, double value);
    bool WriteIntList(std::string_view section, std::string_view key, const std::vector<int>& values);
    bool WriteFloatList(std::string_view section, std::string_view key, const std::vector<float>& values);
    bool WriteIntArray(std::string_view section, std::string_view key, const int* values, int count);
    bool WriteRect(std::string_view section, std::string_view key, RECT rect);
    void WriteStringArray(
        std::string_view section, std::string_view key, const std::vector<std::string>& items);
    void WriteStringTable(
        std::string_view section, std::string_view key, const std::vector<std::vector<std::string>>& rows);

    const std::string& GetFileName() const { return m_strFileName; }
    const std::string& GetMemberName() const { return m_strMember; }
    bool IsArchiveMember() const { return m_bArchiveMember; }
    bool IsInMemory() const { return m_bInMemory; }

private:
    // Hashing and comparing that fold ASCII letters on the fly, so that a lookup
    // with mixed-case names needs no folded copy.
    struct NameHash
    {
        using is_transparent = void;
        bool fold = true;
        size_t operator()(std::string_view s) const;
    };
    struct NameEqual
    {
        using is_transparent = void;
        bool fold = true;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using KeyMap = std::unordered_map<std::string, std::string, NameHash, NameEqual>;
    using SectionMap = std::unordered_map<std::string, KeyMap, NameHash, NameEqual>;

    // Empties the store and names its file; true when name is an archive member's.
    bool reset(const std::string& name, bool caseSensitive);
    void setCaseSensitive(bool caseSensitive);
    std::string folded(std::string_view name) const;
    void loadMember(const std::string& name, size_t bar, bool caseSensitive, IoResult* result);
    bool saveMember(const std::string& text, IoResult* result) const;
    int getStringArray(std::string_view section, std::string_view key, std::vector<std::string>& items,
        bool clear, int& budget) const;

    SectionMap m_sections;
    std::string m_strFileName;
    std::string m_strMember;
    bool m_bArchiveMember = false;
    bool m_bInMemory = false;
    bool m_bCaseSensitive = false;
    // A private-profile store's file as read once (LoadBytes), while it writes nothing.
    std::optional<std::string> m_heldBytes;
};
