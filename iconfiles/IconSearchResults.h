#pragma once

// The results side of the icon search window, without the window: the records found (owned
// here, in the order found), the file list's rows and counters, the format keys of the images
// filter, the text about the current image, and which images a choice returns.

#include "iconfiles/IconInfo.h"

#include <memory>
#include <string>
#include <vector>

class CLanguageManager;

// (kind & 7) << 16 | index: two results are one object when their paths and keys are equal.
uint32_t ObjectKey(const CIconInfo& info);
// kind & 7 in bits 26-28, width in 17-25, height in 8-16, bit count in 0-7.
uint32_t FormatKey(const CIconInfo& info);
// "icon 2, 32x32, 8 bit(s)", "cursor 0, 32x32 32b, hotspot 5,6", "image, 16x16, ? bit(s)".
std::string IconInfoText(const CIconInfo& info);
// The images filter's text of a format key: "icons 32x32, True-color with alpha".
std::string FormatChoiceText(uint32_t key, const CLanguageManager& lm);

class CIconSearchResults
{
public:
    // The file list's rows below the three summary rows.
    struct SFileRow
    {
        std::string file;
        int count = 0;
        std::string path; // the folder below the root, ending with '/'; empty for the root
        // The file as found: the texts above are shown, and a name that is not UTF-8 or
        // holds a line break does not come back from them.
        std::string fullPath;
    };

    static constexpr size_t kMaxFormatKeys = 4999;

    // Frees every result; the rows and counters start over under root.
    void Clear(const std::string& root);
    void Append(std::unique_ptr<CIconInfo> info) { m_results.push_back(std::move(info)); }
    size_t Count() const { return m_results.size(); }
    CIconInfo* At(size_t i) const { return m_results[i].get(); }

    // Notes a result as it reaches the views; true when it starts a new file row (the last
    // row then).
    bool NoteShown(const CIconInfo& info);
    const std::vector<SFileRow>& Rows() const { return m_rows; }
    int ObjectTotal() const { return m_objects; }

    // The distinct format keys of the images shown, sorted, at most kMaxFormatKeys.
    static std::vector<uint32_t> CollectFormatKeys(const std::vector<CIconInfo*>& shown);
    // Whether the images filter shows a result, given the keys above and a mark for each: a
    // result of a listed format shows when its mark is set; one whose format has no choice (no
    // size, or a format past the table) stays shown, since the user could not unmark it.
    static bool ShownByImagesFilter(
        const std::vector<uint32_t>& keys, const std::vector<bool>& marked, const CIconInfo& result);

    // The images a choice returns: the chosen image alone, or every result of its object (also
    // those the images filter hides), in the order found. The document that takes them knows
    // its room and tells what did not fit.
    std::vector<CIconInfo*> ChosenIcons(const CIconInfo* chosen, bool selectedOnly) const;

private:
    std::vector<std::unique_ptr<CIconInfo>> m_results;
    std::vector<SFileRow> m_rows;
    std::string m_root;
    std::string m_lastFile;
    int m_objects = 0;
};
