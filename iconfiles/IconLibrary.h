#pragma once

// One icon library as the library window holds it: its images (one record
// each, in grid order, m_nIndex the number of the icon they belong to), the
// number of icons, the icon open in the document, the file it came from and
// whether it differs from that file. An .icl library is edited here and
// written as a whole; any other executable is read-only as a whole, and only
// its open icon is written back into it in place. Qt-free: the library window
// shows it and tests drive it.

#include "iconfiles/IconLibraryFile.h"

#include <cstdint>
#include <string>
#include <vector>

// The path of a library made new, until it is saved under a name.
constexpr const char* kNewLibraryPath = "new library.icl";
// The size and depth of an icon the add command makes.
constexpr int kAddedIconSide = 48;
constexpr int kAddedIconDepth = 32;

// What is written when the library is saved: copies of its records, taken at
// one moment, so that nothing the user does meanwhile can tear the file.
struct SLibrarySnapshot
{
    int iconCount = 0;
    IconRecords records;
    uint64_t generation = 0; // the library's change count when it was taken
};

class CIconLibrary
{
public:
    // Replaces the library with the icons of the file: an .icl library when its
    // extension says so, any other executable otherwise. 0 (and the library as
    // it was) when the file holds no icon, or no image of its icons.
    int Load(const std::string& path, COLORREF windowColor, IoResult* result = nullptr);
    // A new .icl library whose only icon is `icon` (records of icon 0), modified.
    void New(IconRecords icon);
    void Close();

    // Appends an icon of one empty 48 x 48 image; answers its number.
    int AddIcon(COLORREF windowColor);
    // Removes icon `icon` and renumbers those after it; the current icon
    // follows, or becomes -1 when it was the one removed. False when there is
    // no such icon.
    bool DeleteIcon(int icon);
    // Moves icon `from` to number `to`, the icons between shifting by one;
    // its images go with it in the grid, and the current icon follows.
    bool MoveIcon(int from, int to);
    // Replaces the images of icon `icon` with `images` where its first image
    // stood (at the end when it had none). Modified.
    void StoreIcon(int icon, IconRecords images);

    SLibrarySnapshot Snapshot() const;
    // Writes a snapshot as an .icl file at path (temporary file, then rename).
    // Only when the rename succeeded does the library become an .icl library
    // at that path, unmodified unless it changed after the snapshot was taken.
    static bool WriteSnapshot(const std::string& path, const SLibrarySnapshot& snapshot,
        const SIconEncodeOptions& options, IoResult* result = nullptr);
    void Saved(const std::string& path, const SLibrarySnapshot& snapshot);
    // The bytes WriteSnapshot writes for a snapshot, and for the library as it is now.
    static bool EncodeSnapshot(
        std::vector<uint8_t>& out, const SLibrarySnapshot& snapshot, const SIconEncodeOptions& options);
    bool Encode(std::vector<uint8_t>& out, const SIconEncodeOptions& options) const;

    // Decodes the images of icon `icon` again from the library's file; on
    // failure they stay as they were.
    IoResult Reload(int icon, COLORREF windowColor);

    bool IsOpen() const { return m_open; }
    bool IsIcl() const { return m_bIcl; }
    bool IsModified() const { return m_bModified; }
    void SetModified(bool modified);
    const std::string& Path() const { return m_strPath; }
    int IconCount() const { return m_nIconCount; }
    // The images of its icons that the file, cut short, no longer held when it was loaded.
    size_t MissingImages() const { return m_nMissingImages; }
    int CurrentIcon() const { return m_nCurrentIcon; }
    void SetCurrentIcon(int icon) { m_nCurrentIcon = icon; }
    const IconRecords& Records() const { return m_records; }
    std::vector<CIconInfo*> IconsWithId(int icon) const { return GetIconsWithId(m_records, icon); }
    // Grid position of the first image of icon `icon`, or -1.
    int FirstImageOf(int icon) const;

private:
    void Changed();

    IconRecords m_records;
    std::string m_strPath;
    int m_nIconCount = 0;
    size_t m_nMissingImages = 0;
    int m_nCurrentIcon = -1;
    bool m_open = false;
    bool m_bIcl = false;
    bool m_bModified = false;
    uint64_t m_generation = 0;
};
