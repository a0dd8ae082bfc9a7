#pragma once

// The registry calls the program is written against, backed by the settings
// store (platform/SettingsStore.h): keys under HKEY_CURRENT_USER, values of
// the registry's types, names compared without regard to case. The call shapes
// are our own, trimmed to what the program uses; results are Win32 error codes.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

using DWORD = uint32_t;
using LONG = int32_t;
using REGSAM = uint32_t;

struct RegKeyHandle;
using HKEY = RegKeyHandle*;

// The one predefined root that exists here.
extern HKEY const HKEY_CURRENT_USER;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_WRITE_FAULT = 29;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_KEY_DELETED = 1018;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Opens root\subKey, creating every missing key on the way. subKey may be
// empty (a new handle to root itself); components are separated by "\".
// created, when given, tells whether the last key was new.
LONG RegCreateKeyExA(HKEY root, const char* subKey, REGSAM access, HKEY* result, bool* created = nullptr);
LONG RegOpenKeyExA(HKEY root, const char* subKey, REGSAM access, HKEY* result);
LONG RegCloseKey(HKEY key);

// type and data may be null when only the existence (or the type) is wanted.
// A null or empty name is the key's default value.
LONG RegQueryValueExA(HKEY key, const char* name, DWORD* type, std::vector<uint8_t>* data);
// The change is on disk when this returns ERROR_SUCCESS; ERROR_WRITE_FAULT
// means the value is set for this run but the settings file could not be written
// (SettingsStore::LastSaveResult says why).
LONG RegSetValueExA(HKEY key, const char* name, DWORD type, std::span<const uint8_t> data);
LONG RegDeleteValueA(HKEY key, const char* name);

// Deletes root\subKey, which must have no subkeys (as the registry does).
LONG RegDeleteKeyA(HKEY root, const char* subKey);
// Deletes root\subKey with everything below it; an empty subKey empties root.
LONG RegDeleteTreeA(HKEY root, const char* subKey);

// The text of a REG_SZ value's bytes: up to its first NUL, or all of them without one.
std::string RegStringText(const std::vector<uint8_t>& data);

// The key's path below HKEY_CURRENT_USER, letters folded to lower case; "" for
// the root or a handle that is not open.
std::string RegKeyPath(HKEY key);

// The index-th subkey or value, in the order of their folded names;
// ERROR_NO_MORE_ITEMS past the last.
LONG RegEnumKeyExA(HKEY key, DWORD index, std::string* name);
LONG RegEnumValueA(HKEY key, DWORD index, std::string* name, DWORD* type = nullptr);
