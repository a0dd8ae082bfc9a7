#pragma once

// Thin wrappers over the registry calls with default values: they never fail
// loudly, and the caller closes the keys it gets.

#include "platform/AppProfile.h"
#include "platform/Registry.h"

#include <string>

// The key root\subKey, created when missing; null when that fails.
HKEY CreateRegKey(HKEY root, const char* subKey, REGSAM access);
// The existing key root\subKey; null when it is missing or cannot be opened.
HKEY OpenRegKey(HKEY root, const char* subKey, REGSAM access);

bool RegValueExists(HKEY key, const char* name);
// defaultValue when the value is missing or not a DWORD, else the number brought into min..max.
int ReadRegDword(HKEY key, const char* name, int defaultValue, int min, int max);
// defaultValue when the value is missing, not a plain string or longer than maxBytes; else the
// text up to its first NUL.
std::string ReadRegString(
    HKEY key, const char* name, const char* defaultValue, size_t maxBytes = kMaxStoredText);
bool WriteRegDword(HKEY key, const char* name, DWORD value);
bool WriteRegString(HKEY key, const char* name, const char* value);

// A 32-bit process on a 64-bit system: never the case here.
bool IsWow64();
