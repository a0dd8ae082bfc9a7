#pragma once

// The archive's LZ coder: tokens against the last 8192 bytes, grouped behind
// 16-bit flag words.
//
// Stream: a little-endian flag word, then the data bytes of the tokens whose
// flags it holds, flags taken from bit 0 up. The data of a token whose first
// flag is the 16th of a word follow the next word.
//   flag 1            a plain byte
//   flags 0 0 a b     a short match: one byte d, distance d - 256, length 2a + b + 2
//   flags 0 1         a long match: bytes b1 b2, distance b1 + 256 * (b2 >> 3) - 8192;
//                     length (b2 & 7) + 2, or when (b2 & 7) is 0 a third byte c:
//                     0 ends the stream, 1 is no token, else the length is c + 1

#include "platform/ByteOrder.h"
#include "platform/IoResult.h"

#include <vector>

// Appends the compressed form of input to out.
IoResult LzCompress(ByteSpan input, std::vector<uint8_t>& out);

// Decodes one stream, appending its bytes to out as they are produced. Fails
// when the input ends before the end mark, when a match reaches before the
// start of the stream's bytes, or when the stream holds more than limit bytes
// (out then grows by at most limit).
IoResult LzDecompress(ByteSpan input, size_t limit, std::vector<uint8_t>& out);

// The most bytes a stream of this many bytes can hold.
uint64_t LzMaxOutput(uint64_t packedSize);
