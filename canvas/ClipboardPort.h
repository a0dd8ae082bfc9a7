#pragma once

// The system clipboard as the canvas and the main window see it. The widgets
// implement it over QClipboard; tests fake it. Pictures are read from the
// formats in the order below, the first that gives a picture wins, each through
// the program's own readers; a copy offers our own format, PNG and a picture for
// other programs at once.

#include "image/Dib.h"
#include "platform/IoResult.h"

#include <cstdint>
#include <string>
#include <vector>

// Our own format: the 32-bit packed bitmap (header, then bottom-up rows,
// straight alpha): what a copy in this editor gives back unchanged.
constexpr const char* kClipboardDibMime = "application/x-quindel-nemi-dib";
constexpr const char* kClipboardPngMime = "image/png";
constexpr const char* kClipboardBmpMime = "image/bmp";

struct ClipboardItem
{
    std::string mime;
    std::vector<uint8_t> bytes;
};

class ClipboardPort
{
public:
    virtual ~ClipboardPort() = default;

    // The questions between these two are one read, which waits for the holder of the clipboard
    // for one bound in all; a question outside them is a read of its own.
    virtual void BeginRead() const { }
    virtual void EndRead() const { }
    virtual bool HasFormat(const std::string& mime) const = 0;
    // Empty when the format is not offered, or its holder did not send it.
    virtual std::vector<uint8_t> Data(const std::string& mime) const = 0;
    // How long the holder of the clipboard left a question unanswered, in whole seconds; 0 while
    // it answers. Nothing is read from it until the clipboard changes.
    virtual int SilentSeconds() const { return 0; }
    // Replaces the contents with the items and, for programs that read none
    // of them, the picture itself. False when the clipboard refused.
    virtual bool SetContents(const std::vector<ClipboardItem>& items, const CDib& picture) = 0;
};

// True when one of the formats we read is offered (the paste commands' state).
bool ClipboardHasPicture(const ClipboardPort& port);

// The clipboard's picture in reading order. False with the reason (the
// first format's failure when none of them gave a picture); a picture wider
// or taller than maxSide is refused before its pixels are decoded. With
// reduceAbovePixels, a picture of more pixels is read smaller while decoded, or
// refused with that limit named (ReducingPictureSink).
bool ReadClipboardPicture(const ClipboardPort& port, CDib* picture, IoResult* result,
    int maxSide = kMaxDibSide, int64_t reduceAbovePixels = 0);

// Puts the picture on the clipboard in every format we offer. Pixels of
// alpha 0 carry the background's red, green and blue in our format, as
// other editors expect of a transparent pixel.
bool WriteClipboardPicture(ClipboardPort& port, const CDib& picture, uint32_t backgroundRgb);
