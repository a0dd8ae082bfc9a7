#pragma once

// The application profile: the program's own values in the settings store,
// program-wide ones in the program key itself and every window's in a subkey
// (its "section") named after the window. Reading a value of another type
// than the one asked for gives the default.

#include "platform/Registry.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Below HKEY_CURRENT_USER.
constexpr const char* kProgramKeyPath = "SOFTWARE\\Dravik Ltd\\Quindel Nemi";

// The program key, or its subkey section (an empty section is the program key
// itself), created when missing. The caller closes it; null when it fails.
HKEY GetAppRegistryKey();
HKEY GetSectionKey(const std::string& section);

// The settings file is the user's to edit, and other versions of the program wrote it: a
// stored value may be of another type, of any size, or beyond what the reader can use. The
// program reads its values through the typed readers below, which give the default for a
// value of the wrong type or size and bring a number into its range, so that what a reader
// gets is always something it can use.

// Text longer than this is no value of ours (paths, masks, formats, lists): it reads as missing.
constexpr size_t kMaxStoredText = 32768;

// defaultValue when missing or not a DWORD, else the stored number brought into min..max.
int ReadProfileInt(const std::string& section, const std::string& entry, int defaultValue, int min, int max);
// defaultValue unless a DWORD within min..max is stored: for numbers whose ends mean nothing
// nearer than the default does (a list's index, a slider that keeps only its own positions).
int ReadProfileIntInRange(
    const std::string& section, const std::string& entry, int defaultValue, int min, int max);
// Any number but 0 is on.
bool ReadProfileFlag(const std::string& section, const std::string& entry, bool defaultValue);
// A GDI colour (0x00BBGGRR): the byte above the three colour bytes is dropped.
COLORREF ReadProfileColour(const std::string& section, const std::string& entry, COLORREF defaultValue);
// defaultValue when missing, not a string, or longer than maxBytes; the text up to its first NUL.
std::string ReadProfileText(const std::string& section, const std::string& entry,
    const std::string& defaultValue, size_t maxBytes = kMaxStoredText);
// False, with data emptied, when missing, not binary, or not of minSize..maxSize bytes.
bool ReadProfileBytes(const std::string& section, const std::string& entry, std::vector<uint8_t>& data,
    size_t minSize, size_t maxSize);

// One read of a stored value, as the reader saw it: the settings test watches every read
// the program makes to check that each is typed and gives a value in its range.
enum class EStoredKind { Unchecked, Int, Flag, Colour, Text, Bytes };
struct SStoredRead
{
    std::string section; // the key's path below HKEY_CURRENT_USER
    std::string entry;
    EStoredKind kind = EStoredKind::Unchecked;
    int64_t min = 0; // Int: the range; Text and Bytes: the sizes allowed
    int64_t max = 0;
    bool stored = false; // a value of the wanted type and size was there and was used
    int64_t result = 0; // Int, Flag, Colour: the value given; Text, Bytes: its size
};
using StoredReadObserver = std::function<void(const SStoredRead&)>;
// One observer for the process (an empty one ends the watch); reads report to it.
void SetStoredReadObserver(StoredReadObserver observer);
// Whether an observer watches: reads happen while windows paint, so without one a reader
// builds nothing to report.
bool StoredReadsWatched();
void ReportStoredRead(const SStoredRead& read);

// The untyped reads, for tests that look at what was written: the program reads through the
// typed readers above, and the settings test fails on an untyped read.
int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
std::string GetProfileString(
    const std::string& section, const std::string& entry, const std::string& defaultValue = {});
// False, with data emptied, when the value is missing or not binary.
bool GetProfileBinary(const std::string& section, const std::string& entry, std::vector<uint8_t>& data);

// True when the value reached the settings file.
bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
bool WriteProfileBinary(const std::string& section, const std::string& entry, std::span<const uint8_t> data);
