#include "image/codecs/PictureIo.h"

#include "platform/AtomicFile.h"

std::optional<std::string> ReadPictureFile(const std::string& path)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes, kMaxPictureFileBytes))
        return std::nullopt;
    return bytes;
}

bool WritePictureFile(const std::string& path, std::span<const uint8_t> data)
{
    return bool(
        WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size())));
}
