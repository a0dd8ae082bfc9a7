// The translators' comparison of language files.

#include "support/TranslatorTools.h"

#include "platform/AtomicFile.h"
#include "support/FilePath.h"
#include "support/LanguageManager.h"

#include <algorithm>
#include <iostream>
#include <string_view>
#include <vector>

namespace {

// The languages are listed by their [Info] read through the profile calls, which take files of
// up to 16 MB: no larger file is a language to compare.
constexpr uint64_t kMaxLanguageFile = 16u << 20;
constexpr std::string_view kSpace = " \t\r\n\v\f";

std::string_view trimmed(std::string_view s)
{
    const size_t first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

IoResult readLines(const std::string& path, std::vector<std::string>& lines)
{
    std::string text;
    if (IoResult read = ReadWholeFile(path, text, kMaxLanguageFile); !read)
        return read;
    lines.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        lines.emplace_back(text, pos, end - pos);
        pos = end + 1;
    }
    return IoResult::Success();
}

// Section headers and entries of a language file, line by line.
class LineWalker
{
public:
    // False for lines that are no entry; a section header changes the section.
    bool Entry(std::string_view line, std::string& key, std::string& value)
    {
        const size_t eq = line.find('=');
        if (eq != std::string_view::npos && eq > 0) {
            key = trimmed(line.substr(0, eq));
            value = trimmed(line.substr(eq + 1));
            return true;
        }
        if (!line.empty() && line.front() == '[')
            m_section = line.substr(1, line.find(']') - 1);
        return false;
    }
    const std::string& Section() const { return m_section; }

private:
    std::string m_section;
};

// Entries that refer to other texts need no translation.
bool needsNoTranslation(const std::string& key, const std::string& value)
{
    if (CLanguageManager::IsReference(value))
        return true;
    const size_t open = value.find(",[");
    return key.rfind("hint_", 0) == 0 && open != std::string::npos
        && value.find("]/", open + 2) != std::string::npos;
}

std::string besideWith(const std::string& path, const char* suffix)
{
    const CFilePath file(path);
    return file.GetPathWithoutExtension() + suffix + file.GetExtension();
}

IoResult complete(const std::string& referencePath, const std::string& targetPath, const std::string& newPath,
    const std::string& diffsPath)
{
    std::vector<std::string> lines;
    if (IoResult read = readLines(referencePath, lines); !read)
        return read;
    const CIniFile target(targetPath, false, false);
    std::string completed;
    std::string diffs;
    std::string diffsSection;
    bool diffsStarted = false;
    LineWalker walk;
    std::string key, value;
    for (const std::string& raw : lines) {
        const std::string_view line = trimmed(raw);
        if (!walk.Entry(line, key, value)) {
            completed.append(line).append("\r\n");
            continue;
        }
        const std::string translated = target.GetString(walk.Section(), key, "");
        if (translated.empty() && needsNoTranslation(key, value)) {
            completed.append(line).append("\r\n");
        } else if (translated.empty()) {
            completed += key + "=" + value + "\r\n";
            if (!diffsStarted || diffsSection != walk.Section()) {
                if (diffsStarted)
                    diffs += "\r\n";
                diffs += "[" + walk.Section() + "]\r\n";
                diffsSection = walk.Section();
                diffsStarted = true;
            }
            diffs += key + "=" + value + "\r\n";
        } else {
            // Blanks the translator put at either end survive only between quotes.
            const bool padded = trimmed(translated).size() != translated.size();
            completed += key + "=" + (padded ? "\"" + translated + "\"" : translated) + "\r\n";
        }
    }
    IoResult r = WriteFileAtomically(newPath, completed);
    if (r.ok())
        r = WriteFileAtomically(diffsPath, diffs);
    return r;
}

IoResult verify(
    const std::string& targetPath, const std::string& newPath, const CLanguageManager::DiffPrompt& ask)
{
    std::vector<std::string> lines;
    if (IoResult read = readLines(targetPath, lines); !read)
        return read;
    const CIniFile target(targetPath, false, false);
    const CIniFile completed(newPath, false, false);
    const std::string caption = "Find Diffs: " + CFilePath(targetPath).GetPathWithoutExtension();
    LineWalker walk;
    std::string key, value;
    for (const std::string& raw : lines) {
        if (!walk.Entry(trimmed(raw), key, value))
            continue;
        const std::string oldValue = target.GetString(walk.Section(), key, "");
        const std::string newValue = completed.GetString(walk.Section(), key, "");
        if (oldValue == newValue)
            continue;
        const std::string text = "Not equal: [" + walk.Section() + "]/" + key + "\nOld value: \"" + oldValue
            + "\"\nNew value: \"" + newValue + "\"\nCancel test?";
        if (ask && ask(caption, text))
            break;
    }
    return IoResult::Success();
}

// The files this tool writes beside a language F are F_NEW and F_DIFFS; once there, they are
// listed languages too, and taken for targets they would give F_NEW_NEW and more on each run.
bool writtenByTheTool(const std::string& title, const std::vector<std::string>& titles)
{
    for (const char* suffix : { "_NEW", "_DIFFS" })
        for (const std::string& other : titles)
            if (title == other + suffix)
                return true;
    return false;
}

std::vector<std::string> languageTitles(const CLanguageManager& languages)
{
    std::vector<std::string> titles;
    for (int i = 0; i < languages.GetLanguageCount(); ++i)
        titles.push_back(CFilePath(languages.GetLanguagePath(i)).GetFileTitle());
    return titles;
}

// The reference: the last language of that title; -1 when none.
int referenceIndex(const std::vector<std::string>& titles, const std::string& referenceTitle)
{
    const auto last = std::find(titles.rbegin(), titles.rend(), referenceTitle);
    return last == titles.rend() ? -1 : int(titles.rend() - last) - 1;
}

// The languages to complete from the reference, in list order.
std::vector<int> diffTargets(
    const std::vector<std::string>& titles, int reference, const std::string& targetTitle)
{
    std::vector<int> targets;
    for (int i = 0; i < int(titles.size()); ++i) {
        const std::string& title = titles[size_t(i)];
        if (i != reference && (targetTitle == "*" ? !writtenByTheTool(title, titles) : title == targetTitle))
            targets.push_back(i);
    }
    return targets;
}

} // namespace

IoResult CLanguageManager::FindDiffs(
    const std::string& referenceTitle, const std::string& targetTitle, const DiffPrompt& askCancel) const
{
    const std::vector<std::string> titles = languageTitles(*this);
    const int reference = referenceIndex(titles, referenceTitle);
    if (reference < 0)
        return IoResult::Success();
    const std::string referencePath = GetLanguagePath(reference);
    IoResult result;
    for (const int i : diffTargets(titles, reference, targetTitle)) {
        const std::string path = GetLanguagePath(i);
        const std::string newPath = besideWith(path, "_NEW");
        IoResult r = complete(referencePath, path, newPath, besideWith(path, "_DIFFS"));
        if (r.ok())
            r = verify(path, newPath, askCancel);
        // One language that cannot be read or written does not stop the others.
        if (!r.ok())
            result = r;
    }
    return result;
}

int RunTranslatorTool(
    const std::vector<std::string>& args, std::istream& answers, std::ostream& out, std::ostream& err)
{
    if (args.size() != 3 || args[0] != "find-diffs") {
        err << "usage: quindel-translator find-diffs <reference title> <target title | *>\n";
        return 2;
    }
    // The tool's own list: the program's is filled only by the program's start-up.
    const CLanguageManager languages(CLanguageManager::kProgramWord, CLanguageManager::kMinFileVersion);
    if (languages.GetLanguageCount() == 0) {
        err << "quindel-translator: no language files beside the program\n";
        return 1;
    }
    // A title that names no language would do nothing: the translator is told which one.
    const std::vector<std::string> titles = languageTitles(languages);
    const int reference = referenceIndex(titles, args[1]);
    if (reference < 0) {
        err << "quindel-translator: no language file titled " << args[1] << " to take as the reference\n";
        return 1;
    }
    if (diffTargets(titles, reference, args[2]).empty()) {
        err << "quindel-translator: no language file "
            << (args[2] == "*" ? "other than " + args[1] : "titled " + args[2]) << " to complete\n";
        return 1;
    }
    // Yes ends the check of this language; the end of the answers says no.
    const auto askCancel = [&](const std::string& caption, const std::string& text) {
        out << caption << "\n" << text << " [y/N] " << std::flush;
        std::string answer;
        if (!std::getline(answers, answer))
            return false;
        return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
    };
    const IoResult r = languages.FindDiffs(args[1], args[2], askCancel);
    if (!r.ok()) {
        err << "quindel-translator: " << r.reason << "\n";
        return 1;
    }
    return 0;
}
