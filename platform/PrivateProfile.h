#pragma once

// The private-profile calls on INI files, with their documented behaviour:
// section and key names match without regard to case; blanks around names and
// values are ignored, and a value in matching quotes loses them; lines that
// begin with ";" are comments; the first of repeated sections or keys counts.
// Files are read as UTF-8 (or Windows-1252 when not valid UTF-8) and written
// as UTF-8, by replacing the whole file.

#include "platform/IoResult.h"

#include <cstdint>
#include <string_view>

// Copies the value into buffer (size bytes with its NUL) and returns the
// number of characters copied. A null section lists every section name, a null
// key every key of the section, each ending in a NUL, the list in two. A
// missing key gives defaultValue (null: "") without its trailing blanks. A
// value too long is cut: the result is then size - 1 (size - 2 for lists).
uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
    char* buffer, uint32_t size, const char* fileName);
// The same answer from the bytes of a file already read, for a reader that asks several
// values of a file it reads once.
uint32_t GetProfileStringFromBytes(std::string_view bytes, const char* section, const char* key,
    const char* defaultValue, char* buffer, uint32_t size);

// Sets section/key to value, creating the file, section or key as needed. A
// null key deletes the section, a null value the key. False (with the reason
// in result) when the file could not be read or written.
bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* fileName,
    IoResult* result = nullptr);

// size bytes stored as hexadecimal digits followed by a checksum byte (the sum
// of the bytes). Reading succeeds only when the length and the checksum agree.
bool GetPrivateProfileStructA(
    const char* section, const char* key, void* data, uint32_t size, const char* fileName);
// A null data deletes the key, a null key the section.
bool WritePrivateProfileStructA(const char* section, const char* key, const void* data, uint32_t size,
    const char* fileName, IoResult* result = nullptr);
