/*
 * Reads a picture file whole under a byte cap, rewording the over-size failure so that it names
 * the cap. Also writes encoded bytes by replacing the file atomically, and turns either an
 * encoder's failure or a write failure into the single result a writer reports.
 */
#include "image/codecs/PictureIo.h"

#include "platform/AtomicFile.h"

std::optional<std::string> ReadPictureFile(const std::string& path, IoResult* result)
{
    std::string bytes;
    IoResult read = ReadWholeFile(path, bytes, kMaxPictureFileBytes);
    if (read.failure == IoFailure::TooLarge) {
        // Keeps the figure in the message equal to the constant.
        static_assert(kMaxPictureFileBytes == 1140850688);
        read = IoResult::Fail(IoFailure::TooLarge,
            "the picture file is larger than any picture file the program reads (1,140,850,688 bytes: "
            "1 GB of pixels plus 64 MB)");
    }
    // Any other failure is passed on unchanged; with a null result its reason is dropped.
    if (!read) {
        if (result)
            *result = std::move(read);
        return std::nullopt;
    }
    return bytes;
}

IoResult WritePictureFile(const std::string& path, std::span<const uint8_t> data)
{
    return WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

bool FinishPictureWrite(bool encoded, const char* encodeFailure, const std::string& path,
    std::span<const uint8_t> data, IoResult* result)
{
    if (!encoded)
        return Report(result, IoFailure::CannotWrite, encodeFailure) != 0;
    IoResult written = WritePictureFile(path, data);
    const bool ok = written.ok();
    // On success result is overwritten too, with the write's success.
    if (result)
        *result = std::move(written);
    return ok;
}
