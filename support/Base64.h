#pragma once

// Base64 with the standard alphabet and "=" padding, no line breaks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::string Base64Encode(std::string_view data);
std::string Base64EncodeBuffer(const uint8_t* data, int size);
// Nothing when the length is not a multiple of 4 or a character is outside the alphabet.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);
