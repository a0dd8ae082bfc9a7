/*
 * Exercises the document's opening, appending, saving and exporting of icon, cursor and animated
 * cursor files, including the entries it keeps without editing and the animation frames past its
 * image limit. Helpers at the top write test files into a per-test temporary folder with the
 * library writers. The document under test loads them through a DocumentFixture, and the results
 * are read back with the library readers or, when installed, with gdk-pixbuf and icotool. The
 * fixture's fake host stands in for the user: its queued answers feed each question in turn, its
 * save and open choices feed the file dialogs, and it records every message, request and import so
 * tests can count them. Answers and choices must be set before the call that asks for them, and
 * tests that need an untouched document build their own DocumentFixture instead of using the
 * member one.
 */
#include "app/CommandIds.h"
#include "app/FakeDocumentHost.h"
#include "app/Globals.h"
#include "iconfiles/AniFile.h"
#include "iconfiles/IconBytes.h"
#include "iconfiles/IconWriter.h"
#include "iconfiles/PixbufAni.h"
#include "iconfiles/ToolRunner.h"
#include "platform/ByteOrder.h"
#include "support/LanguageManager.h"
#include "testutil/TempDir.h"
#include "ui/LanguageFolder.h"

#include <algorithm>
#include <fcntl.h>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qn::app;
using qn::test::DocumentFixture;
using qn::test::TempDir;

namespace {

// One size of a test cursor: the square side in pixels and the point that size clicks at, which
// kCursorSizes sets to side / 2 - 1, e.g. 47 for 96.
struct SSized
{
    int side;
    POINT hotspot;
};

// A real multi-size cursor: each size clicks at the middle of its picture.
constexpr SSized kCursorSizes[]
    = { { 96, { 47, 47 } }, { 64, { 31, 31 } }, { 48, { 23, 23 } }, { 32, { 15, 15 } }, { 24, { 11, 11 } } };

// Fills every pixel with an opaque colour made from the seed and the position, so images of
// different seeds or sizes differ and a swap or a re-encoding shows up in comparisons. Writing
// through the stride leaves any row padding alone. With seed 1, pixel (0, 0) is 0xFF010101 and
// pixel (1, 0) adds 7, giving 0xFF010108; the mask keeps the sum in the low 24 bits, so alpha
// always stays 0xFF.
void Paint(CDib& image, uint32_t seed)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            image.GetPixels()[size_t(y) * size_t(image.GetStride()) + size_t(x)]
                = 0xFF000000u | ((seed * 0x10101u + uint32_t(x * 7 + y * 13)) & 0xFFFFFFu);
}

// Builds file data of the given type holding the five kCursorSizes images in that table's order,
// largest first, each 32 bits deep and painted with seed plus its side, so the 32-pixel image of
// seed 1 is painted with 33.
SIconFileData SizedData(uint16_t type, uint32_t seed)
{
    SIconFileData data;
    data.type = type;
    for (const SSized& s : kCursorSizes) {
        SIconImage& image = data.images.emplace_back();
        image.image.Create(s.side, s.side, true);
        Paint(image.image, seed + uint32_t(s.side));
        image.bitCount = 32;
        // Only a cursor carries the table's hotspot; an icon's images all get (0, 0).
        image.hotspot = type == kCursorType ? s.hotspot : POINT { 0, 0 };
    }
    return data;
}

// The entries of a file as the reader keeps them when it decodes nothing.
SIconFileData RawEntries(const std::string& path)
{
    // Reads the whole file as bytes so its raw entries can be compared across a save.
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SIconFileData raw;
    // The reader's result is not checked; callers inspect the kept entries themselves, so a failed
    // read shows up as missing entries.
    ReadIconEntries(ByteSpan(bytes.data(), bytes.size()), 0xFFFF, 0, raw);
    return raw;
}

// Returns the first kept entry of the given side, reading a width byte of 0 as 256 as the icon
// format stores it, or nullptr when none matches; callers that dereference it directly rely on the
// file holding that size.
const SIconRawEntry* EntryOfSide(const SIconFileData& raw, int side)
{
    for (const SIconRawEntry& e : raw.kept)
        if ((e.width ? e.width : 256) == side)
            return &e;
    return nullptr;
}

// Every frame carries the five sizes: its 32-pixel image is edited, the others stay raw.
SAniFileData AniData(const std::vector<uint32_t>& rates)
{
    // Builds an animated cursor of one frame per rate, titled and authored so appending and saving
    // can be checked for them. For frame f it writes a full five-size cursor stream with seed f *
    // 40, reads its entries back, and pairs a freshly painted 32-pixel image with the other four
    // entries as they came out of the stream.
    SAniFileData ani;
    ani.title = "Spinner";
    ani.author = "Tests";
    for (size_t f = 0; f < rates.size(); ++f) {
        std::vector<uint8_t> stream;
        // The stream exists only to produce encoded entries that the frame can carry unchanged.
        EXPECT_TRUE(WriteIconStreamData(stream, SizedData(kCursorType, uint32_t(f) * 40), {}));
        SIconFileData raw;
        ReadIconEntries(ByteSpan(stream.data(), stream.size()), 16, 0, raw);
        SAniFrame& frame = ani.frames.emplace_back();
        frame.image.image.Create(32, 32, true);
        // Seed f * 40 + 32 is the one SizedData used for the 32-pixel image, so the edited frame
        // image equals the one it replaces in the stream; frame 1 uses 72 both times.
        Paint(frame.image.image, uint32_t(f) * 40 + 32);
        frame.image.bitCount = 32;
        // The middle of a 32-pixel picture, as kCursorSizes places it.
        frame.image.hotspot = POINT { 15, 15 };
        // The other sizes keep their places around the frame's image.
        size_t place = 0;
        std::vector<SIconRawEntry> others;
        for (SIconRawEntry& entry : raw.kept) {
            // The 32-pixel entry is dropped from the others because the frame's own image stands
            // in its place.
            if (entry.width == 32) {
                place = 1;
                continue;
            }
            entry.imagesBefore = place;
            others.push_back(entry);
        }
        // Four entries per frame remain.
        frame.otherEntries = std::move(others);
        // One rate per frame, in frame order.
        ani.rates.push_back(rates[f]);
    }
    return ani;
}

// Fixture of the tests: a temporary folder for the files they write and a document fixture for the
// document they drive.
class DocumentFilesTest : public ::testing::Test
{
protected:
    // A name inside the temporary folder, as a string path.
    std::string At(const std::string& name) const { return (m_dir.path() / name).string(); }
    // Writes a five-size file of the given type and returns its path; the check is EXPECT rather
    // than ASSERT because gtest's ASSERT macros can only be used in functions returning void.
    std::string WriteCursor(const std::string& name, uint16_t type = kCursorType, uint32_t seed = 1)
    {
        EXPECT_TRUE(WriteIconFileData(At(name), SizedData(type, seed), {}));
        return At(name);
    }
    // The same for an animated cursor built by AniData with one frame per rate.
    std::string WriteAni(const std::string& name, const std::vector<uint32_t>& rates)
    {
        EXPECT_TRUE(WriteAniFileData(At(name), AniData(rates), {}));
        return At(name);
    }
    void WriteText(const std::string& name, const std::string& text)
    {
        // The stream is a temporary, so it is flushed and closed at the end of the statement,
        // before anything opens the file.
        std::ofstream(At(name), std::ios::binary) << text;
    }
    // Counts the member fixture's messages that contain part.
    size_t MessagesWith(const std::string& part) const { return MessagesIn(f, part); }

    // Counts the messages of any fixture that contain part; a message counts once however often
    // part occurs in it, so tests expecting exactly 1 detect a notice given twice.
    static size_t MessagesIn(const DocumentFixture& g, const std::string& part)
    {
        size_t n = 0;
        for (const auto& m : g.host.messages)
            n += m.text.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    // Declared before f, so members are built in this order and destroyed in reverse: the document
    // goes before its folder does.
    TempDir m_dir;
    DocumentFixture f;
};

// A five-size cursor opens as two editable images and three kept entries, and saving it unedited
// writes all five back byte for byte.
TEST_F(DocumentFilesTest, MultiSizeCursorKeepsEveryEntryAndHotspotThroughOpenAndSave)
{
    const std::string path = WriteCursor("arrow.cur");
    const SIconFileData before = RawEntries(path);
    ASSERT_TRUE(f.doc.LoadFile(path, false));
    // Of the sides 96, 64, 48, 32 and 24 only 32 and 24 become images; the other three are kept,
    // which the " 3 " in the opening notice counts.
    ASSERT_EQ(f.doc.GetImageCount(), 2);
    EXPECT_EQ(f.doc.m_nDocumentType, kDocumentCursor);
    EXPECT_FALSE(f.doc.m_bModified);
    EXPECT_FALSE(f.doc.m_bUntitled);
    EXPECT_EQ(f.doc.m_strFileName, "arrow");
    // Image 0 is the 32-pixel one, clicking at 15, and image 1 the 24-pixel one at 11; the
    // document's hotspot fields follow the current image, image 0 at first.
    EXPECT_EQ(f.doc.GetImageHotspot(0).x, 15);
    EXPECT_EQ(f.doc.GetImageHotspot(1).x, 11);
    EXPECT_EQ(f.doc.m_nHotspotX, 15);
    f.doc.SelectImage(1);
    EXPECT_EQ(f.doc.m_nHotspotY, 11) << "the current image's own hotspot is shown";
    // Exactly one message on opening: the notice about the kept sizes, and nothing else.
    ASSERT_EQ(f.host.messages.size(), 1u) << "told once that the large sizes are kept";
    EXPECT_NE(f.host.messages[0].text.find("arrow.cur"), std::string::npos);
    EXPECT_NE(f.host.messages[0].text.find(" 3 "), std::string::npos);

    // Saved in place after the question, the unedited cursor keeps every entry as it was.
    f.host.answers = { IDYES };
    // Marking the document modified makes the save ask first; the queued Yes answers that
    // question.
    f.doc.m_bModified = true;
    f.doc.DoSave(kCmdSaveObject);
    EXPECT_FALSE(f.doc.m_bModified);
    EXPECT_EQ(MessagesWith("Do you want to save file 'arrow.cur'?"), 1u);
    const SIconFileData after = RawEntries(path);
    // Two written images plus three kept entries.
    ASSERT_EQ(after.kept.size(), 5u);
    for (const SSized& s : kCursorSizes) {
        const SIconRawEntry* a = EntryOfSide(after, s.side);
        const SIconRawEntry* b = EntryOfSide(before, s.side);
        ASSERT_TRUE(a && b) << s.side;
        EXPECT_EQ(a->hotspot.x, s.hotspot.x) << s.side;
        EXPECT_EQ(a->hotspot.y, s.hotspot.y) << s.side;
        // The encoded bytes match too, so neither the unedited images nor the kept entries were
        // changed by the save.
        EXPECT_EQ(a->data, b->data) << s.side;
    }
}

// The sides of an icon stream's entries in file order.
std::vector<int> EntrySides(const SIconFileData& raw)
{
    // Reads width 0 as 256, as EntryOfSide does.
    std::vector<int> sides;
    for (const SIconRawEntry& e : raw.kept)
        sides.push_back(e.width ? e.width : 256);
    return sides;
}

// The sides of an animated cursor's first frame in file order.
std::vector<int> FrameSides(const std::string& path)
{
    // Rebuilds the order of the first frame's sizes from each kept entry's imagesBefore: entries
    // marked 0 stood before the frame image, those marked 1 or more after it. A frame built by
    // AniData gives 96, 64, 48, 32, 24. An unreadable file gives an empty list after a failed
    // EXPECT.
    SAniFileData ani;
    EXPECT_TRUE(ReadAniFileData(path, 256, ani));
    if (ani.frames.empty())
        return {};
    const SAniFrame& frame = ani.frames[0];
    std::vector<int> sides;
    for (const SIconRawEntry& e : frame.otherEntries)
        if (e.imagesBefore == 0)
            sides.push_back(e.width ? e.width : 256);
    sides.push_back(frame.image.image.GetWidth());
    for (const SIconRawEntry& e : frame.otherEntries)
        if (e.imagesBefore >= 1)
            sides.push_back(e.width ? e.width : 256);
    return sides;
}

// Programs show a file's first entry: an entry the editor keeps without editing stays where it
// stood among the images, whatever kind of file holds it, and new images go where the document
// puts them.
TEST_F(DocumentFilesTest, KeptEntriesKeepTheirPlaceInTheFile)
{
    // Three sides with 48 first: 48 is larger than the 32 pixels the editor edits, so it is kept,
    // and where it lands in the saved file shows whether kept entries keep their place.
    SIconFileData icon;
    for (int side : { 48, 16, 32 }) {
        SIconImage& image = icon.images.emplace_back();
        image.image.Create(side, side, true);
        Paint(image.image, uint32_t(side));
        image.bitCount = 32;
        image.hotspot = POINT { side / 2, side / 2 };
    }
    // The order every kind must save back untouched.
    const std::vector<int> firstLarge { 48, 16, 32 };
    for (int kind : { kDocumentIcon, kDocumentCursor, kDocumentAniCursor }) {
        const std::string path = At(kind == kDocumentIcon ? "a.ico"
                : kind == kDocumentCursor                 ? "a.cur"
                                                          : "a.ani");
        // An animated cursor's frames are written as cursor streams here.
        icon.type = kind == kDocumentIcon ? kIconType : kCursorType;
        if (kind == kDocumentAniCursor) {
            // An animated cursor holds the sizes inside one frame: the stream's images[0] becomes
            // the frame image and its kept entries become the frame's other entries.
            std::vector<uint8_t> stream;
            ASSERT_TRUE(WriteIconStreamData(stream, icon, {}));
            SIconFileData frameData;
            ASSERT_TRUE(ReadIconEntries(ByteSpan(stream.data(), stream.size()), 16, 1, frameData));
            SAniFileData ani;
            SAniFrame& frame = ani.frames.emplace_back();
            frame.image = std::move(frameData.images[0]);
            frame.otherEntries = std::move(frameData.kept);
            ani.rates.push_back(10);
            ASSERT_TRUE(WriteAniFileData(path, ani, {}));
            // Checks the test file itself before the document touches it, so a failure here points
            // at the writer rather than at the document.
            ASSERT_EQ(FrameSides(path), firstLarge) << "the frame as made";
        } else {
            ASSERT_TRUE(WriteIconFileData(path, icon, {}));
        }
        // A fresh document per kind, so nothing kept from the previous file can leak into this
        // save.
        DocumentFixture g;
        ASSERT_TRUE(g.doc.LoadFile(path, false)) << kind;
        ASSERT_TRUE(g.doc.WriteDocument(false, kind != kDocumentIcon)) << kind;
        // Icons and cursors are compared entry by entry, an animated cursor by its first frame.
        EXPECT_EQ(kind == kDocumentAniCursor ? FrameSides(path) : EntrySides(RawEntries(path)), firstLarge)
            << "kind " << kind << ", saved untouched";
    }

    // A kept entry stays before the image it stood before when an image ahead of it goes;
    // an added image follows the last one.
    icon.type = kIconType;
    // The file now holds 16, 48, 32: the kept 48 stands between the two images.
    std::swap(icon.images[0], icon.images[1]);
    ASSERT_TRUE(WriteIconFileData(At("b.ico"), icon, {}));
    ASSERT_TRUE(f.doc.LoadFile(At("b.ico"), false));
    // The images are now 16, 32 and the new 16.
    ASSERT_TRUE(f.doc.AddImageByCommand(kCmdAdd16x16x32));
    f.doc.SelectImage(0);
    f.host.answers = { IDYES };
    // Deleting the first 16, confirmed by Yes, leaves 32 and the new 16; the kept 48 stood before
    // the 32, so it stays before it, and the added 16 follows the last image, giving 48, 32, 16.
    f.doc.DeleteSelectedImages();
    ASSERT_TRUE(f.doc.WriteDocument(false, false));
    EXPECT_EQ(EntrySides(RawEntries(At("b.ico"))), (std::vector<int> { 48, 32, 16 }));
}

// Setting the hotspot on one image scales it into the other written sizes, while kept entries keep
// the hotspot they were read with.
TEST_F(DocumentFilesTest, SettingTheHotspotScalesItIntoEverySizeWrittenAndKeptEntriesKeepTheirOwn)
{
    const std::string path = WriteCursor("arrow.cur");
    ASSERT_TRUE(f.doc.LoadFile(path, false));
    // On image 0, the 32-pixel one, the y of 31 scales to 31 * 24 / 32 = 23.25 for the 24-pixel
    // image, which becomes 23.
    f.doc.SetHotspot(0, 31);
    EXPECT_EQ(f.doc.GetImageHotspot(1).y, 23);
    ASSERT_TRUE(f.doc.WriteDocument(false, true));
    const SIconFileData after = RawEntries(path);
    EXPECT_EQ(EntryOfSide(after, 32)->hotspot.y, 31);
    EXPECT_EQ(EntryOfSide(after, 24)->hotspot.y, 23);
    // The kept 96-pixel entry keeps its own 47 rather than a scaled 93.
    EXPECT_EQ(EntryOfSide(after, 96)->hotspot.y, 47);
}

// An animated cursor of more frames than a document holds images: the user is told, the
// frames that do not fit are kept, and saving an animated cursor writes them after the others.
TEST_F(DocumentFilesTest, FramesPastTheImagesAreToldKeptAndSavedBack)
{
    // The messages below put kMaxImages at 256: 258 frames, 2 past the limit.
    constexpr int kFrames = kMaxImages + 2;
    SAniFileData many;
    for (int i = 0; i < kFrames; ++i) {
        SAniFrame& frame = many.frames.emplace_back();
        frame.image.image.Create(2, 2, true);
        // Each frame's single colour is its index, so a pixel read back names the frame it came
        // from.
        frame.image.image.Fill(0xFF000000u + uint32_t(i));
        frame.image.bitCount = 32;
        // Rates 1 to 258, all distinct, so a rate read back names its step too.
        many.rates.push_back(uint32_t(i + 1));
    }
    const std::string path = At("long.ani");
    ASSERT_TRUE(WriteAniFileData(path, many, {}));
    ASSERT_TRUE(f.doc.LoadFile(path, false));
    EXPECT_EQ(f.doc.GetImageCount(), kMaxImages);
    EXPECT_EQ(MessagesWith("'long.ani' holds 258 frames, and the last 2 of them"), 1u);

    // Changes the rate of the current image, the first, so that edited rates and kept ones are
    // written together.
    f.doc.SetRate(7);
    ASSERT_TRUE(f.doc.WriteDocument(false, true));
    SAniSteps back;
    // Read as steps rather than frames, up to kFrames of them.
    ASSERT_TRUE(ReadAniStepsFile(path, kFrames, back));
    ASSERT_EQ(back.steps.size(), size_t(kFrames));
    // The first two images, the first kept frame at index 256 and the last frame.
    for (size_t i : { size_t(0), size_t(1), size_t(kMaxImages), size_t(kFrames - 1) }) {
        EXPECT_EQ(back.steps[i].image.image.GetPixels()[0], 0xFF000000u + i) << i;
        EXPECT_EQ(back.rates[i], i == 0 ? 7u : i + 1) << i;
    }

    // An icon cannot hold them: saving one says so before anything is written.
    f.doc.SetDocumentType(kCmdTypeIcon);
    // Cancel answers the warning, so the save stops before the chosen file is written.
    f.host.answers = { IDCANCEL };
    f.host.saveChoice = { At("long.ico"), 1 };
    EXPECT_FALSE(f.doc.SaveObjectAs());
    EXPECT_EQ(MessagesWith("2 images that this program keeps"), 1u);
    EXPECT_FALSE(std::filesystem::exists(At("long.ico")));

    // Appended to a new document, the frames that do not fit follow its images.
    f.doc.NewDocument(kDocumentAniCursor);
    ASSERT_TRUE(f.doc.LoadFile(path, true));
    EXPECT_EQ(f.doc.GetImageCount(), kMaxImages);
    EXPECT_EQ(MessagesWith("the last 3 of them"), 1u);
    const std::string appended = At("appended.ani");
    f.host.saveChoice = { appended, 1 };
    ASSERT_TRUE(f.doc.SaveObjectAs());
    // 259 steps: the new document's image, 255 appended frames and the 3 kept frames last.
    ASSERT_TRUE(ReadAniStepsFile(appended, kFrames + 1, back));
    ASSERT_EQ(back.steps.size(), size_t(kFrames + 1));
    // The last step shows the file's last frame, index 257.
    EXPECT_EQ(back.steps[kFrames].image.image.GetPixels()[0], 0xFF000000u + kFrames - 1);

    // A header announcing two frames more than the file holds: every frame held was read,
    // the kept ones too.
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string anih = "anih";
    // Finds the animated cursor header chunk by its id.
    const auto at = std::search(bytes.begin(), bytes.end(), anih.begin(), anih.end());
    ASSERT_NE(at, bytes.end());
    // Past the chunk's 4-byte id and 4-byte length the header's first field is its own size and
    // the second the frame count, which is raised by two to announce 260 frames while the file
    // holds 258.
    StoreU32(&*at + 8 + 4, kFrames + 2);
    qn::test::WriteBytes(At("short.ani"), bytes);
    f.host.messages.clear();
    // The file still opens: every frame present is read, including the two past the images.
    ASSERT_TRUE(f.doc.LoadFile(At("short.ani"), false));
    EXPECT_EQ(MessagesWith("only 258 of its 260 images could be read"), 1u);
}

// The frame type of every frame stream of an animated cursor, by an independent walk of its chunks.
std::vector<uint16_t> FrameTypes(const std::string& path)
{
    // Lists the type field of every icon stream inside frame lists, walking the RIFF chunks itself
    // so the result does not depend on the reader under test.
    const std::vector<uint8_t> file = qn::test::ReadBytes(path);
    std::vector<uint16_t> types;
    // The lambda takes itself as an argument so it can recurse into nested lists, since a lambda
    // cannot name itself.
    auto walk = [&](size_t at, size_t end, auto&& self) -> void {
        // A chunk needs 8 bytes for its 4-byte id and 4-byte length.
        while (at + 8 <= end) {
            const std::string id(file.begin() + long(at), file.begin() + long(at) + 4);
            const size_t length = LoadU32(&file[at + 4]);
            // A LIST of type fram is walked inside, bounded by its own length or the enclosing
            // end, whichever comes first.
            if (id == "LIST" && at + 12 <= end
                && std::string(file.begin() + long(at) + 8, file.begin() + long(at) + 12) == "fram")
                self(at + 12, std::min(end, at + 8 + length), self);
            else if (id == "icon" && at + 12 <= end)
                types.push_back(LoadU16(&file[at + 10]));
            // RIFF pads an odd-length chunk with one byte so the next one starts on an even
            // offset: a length of 5 advances 14 bytes.
            at += 8 + length + (length & 1);
        }
    };
    // Starts after the 12-byte RIFF header of id, length and form type.
    walk(12, file.size(), walk);
    return types;
}

// One frame of an animated cursor: two by two pixels of one colour.
SAniFrame SmallFrame(uint32_t colour)
{
    // A 2 x 2 frame of one colour at 32 bits.
    SAniFrame frame;
    frame.image.image.Create(2, 2, true);
    frame.image.image.Fill(colour);
    frame.image.bitCount = 32;
    return frame;
}

// An animated cursor of more steps than a document takes images, of icon frames, the last
// steps showing frames again; some of its images deleted and a cursor animation appended:
// opening says how many frames the file holds, and the saved file plays in gdk-pixbuf the
// first file's steps (less those deleted) and then the second's, with their times, every
// frame a cursor frame.
TEST_F(DocumentFilesTest, StepsPastTheImagesKeepTheirPlaceAndPlayInGdkPixbuf)
{
    // The first animation: 300 icon frames shown over 304 steps, steps 300 to 303 showing frames
    // 299 to 296 again, with rates cycling 1 to 9 so each step's time can be checked.
    SAniFileData first;
    first.frameType = kIconType;
    for (uint32_t i = 0; i < 300; ++i) {
        first.frames.push_back(SmallFrame(0xFF000000u + i));
        first.sequence.push_back(i);
    }
    for (uint32_t repeat : { 299u, 298u, 297u, 296u })
        first.sequence.push_back(repeat);
    for (size_t s = 0; s < first.sequence.size(); ++s)
        first.rates.push_back(uint32_t(1 + s % 9));
    ASSERT_TRUE(WriteAniFileData(At("a.ani"), first, {}));
    SAniFileData second;
    for (uint32_t i = 0; i < 5; ++i) {
        second.frames.push_back(SmallFrame(0xFFAA0000u + i));
        // Cursor frames clicking at (1, 1), with rates 20 to 24.
        second.frames.back().image.hotspot = POINT { 1, 1 };
        second.rates.push_back(20 + i);
    }
    ASSERT_TRUE(WriteAniFileData(At("c.ani"), second, {}));

    ASSERT_TRUE(f.doc.LoadFile(At("a.ani"), false));
    ASSERT_EQ(f.doc.GetImageCount(), kMaxImages);
    // 304 steps less the 256 images leaves 48 steps kept.
    EXPECT_EQ(MessagesWith("'a.ani' holds 300 frames shown over 304 steps, and the last 48 steps"), 1u);
    // Image 246 selected together with 247 to 255: ten images deleted, leaving 246.
    f.doc.SelectImage(246);
    f.host.answers = { IDYES };
    f.doc.DeleteSelectedImages({ 247, 248, 249, 250, 251, 252, 253, 254, 255 });
    ASSERT_EQ(f.doc.GetImageCount(), 246);
    // The five cursor frames are appended, giving 251 images.
    ASSERT_TRUE(f.doc.LoadFile(At("c.ani"), true));
    ASSERT_EQ(f.doc.GetImageCount(), 251);
    const std::string saved = At("saved.ani");
    f.host.saveChoice = { saved, 1 };
    ASSERT_TRUE(f.doc.SaveObjectAs());

    struct SStep
    {
        uint32_t colour, rate;
    };
    std::vector<SStep> expected;
    // Deleted steps 246 to 255 are dropped and kept steps 256 to 303 follow, then the second
    // file's five steps: 294 + 5 = 299 steps.
    for (size_t s = 0; s < first.sequence.size(); ++s)
        if (s < 246 || s >= 256)
            expected.push_back({ 0xFF000000u + first.sequence[s], first.rates[s] });
    for (uint32_t i = 0; i < 5; ++i)
        expected.push_back({ 0xFFAA0000u + i, 20 + i });

    SAniSteps back;
    ASSERT_TRUE(ReadAniStepsFile(saved, 1024, back));
    ASSERT_EQ(back.steps.size(), expected.size());
    // 295 frames: the four repeating steps reuse frames 296 to 299 instead of writing copies.
    EXPECT_EQ(back.frames, expected.size() - 4) << "the repeated frames once each";
    for (size_t s = 0; s < expected.size(); ++s) {
        EXPECT_EQ(back.steps[s].image.image.GetPixels()[0], expected[s].colour) << s;
        EXPECT_EQ(back.rates[s], expected[s].rate) << s;
    }
    // One icon stream per written frame.
    const std::vector<uint16_t> types = FrameTypes(saved);
    EXPECT_EQ(types.size(), expected.size() - 4);
    // The appended cursor frames bring a hotspot, so every frame, the kept icon ones included, is
    // written as a cursor frame.
    EXPECT_EQ(std::count(types.begin(), types.end(), kCursorType), std::ptrdiff_t(types.size()))
        << "the kept icon frames are cursor frames too";

    // The rest needs gdk-pixbuf through Python; without it the test ends here as skipped.
    if (!qn::test::PixbufPresent())
        GTEST_SKIP() << "gdk-pixbuf for Python is not installed";
    std::vector<qn::test::PixbufStep> played;
    ASSERT_TRUE(qn::test::PlayWithPixbuf(saved, expected.size(), played)) << "gdk-pixbuf refuses the file";
    // One step more than the file holds: the animation loops, so the extra step is the first
    // again, which the modulo below expects.
    ASSERT_EQ(played.size(), expected.size() + 1);
    for (size_t s = 0; s <= expected.size(); ++s) {
        const SStep& step = expected[s % expected.size()];
        EXPECT_EQ(played[s].delayMs, qn::test::PixbufDelay(step.rate)) << s;
        // Four pixels in a 2 x 2 frame; the last one is compared.
        ASSERT_EQ(played[s].pixels.size(), 4u) << s;
        EXPECT_EQ(played[s].pixels[3], step.colour) << s;
    }
}

// Steps that show one frame with its other sizes share them in the document, and saving writes
// that frame once: a file shown over many steps saves back at its own size.
TEST_F(DocumentFilesTest, AFrameShownAtSeveralStepsIsSavedOnce)
{
    // Three frames shown over eight steps, frame 0 at every other step.
    SAniFileData ani = AniData({ 6, 7, 8 });
    ani.sequence = { 0, 1, 0, 2, 0, 1, 0, 2 };
    ani.rates = { 1, 2, 3, 4, 5, 6, 7, 8 };
    const std::string path = At("steps.ani");
    ASSERT_TRUE(WriteAniFileData(path, ani, {}));
    const auto size = std::filesystem::file_size(path);
    ASSERT_TRUE(f.doc.LoadFile(path, false));
    // One image per step, and the four other sizes of each of the three frames are reported as
    // kept.
    ASSERT_EQ(f.doc.GetImageCount(), 8);
    EXPECT_EQ(MessagesWith("holds 12 images larger than 32 pixels"), 1u)
        << "four sizes of each of three frames";
    ASSERT_TRUE(f.doc.WriteDocument(false, true));
    // Shared frames are written once, so the saved file is no larger than the one opened.
    EXPECT_LE(std::filesystem::file_size(path), size);
    SAniFileData back;
    ASSERT_TRUE(ReadAniFileData(path, 256, back));
    EXPECT_EQ(back.frames.size(), 3u);
    EXPECT_EQ(back.sequence, ani.sequence);
    EXPECT_EQ(back.rates, ani.rates);

    // A step the user changed becomes a frame of its own, with the sizes it had.
    f.doc.SelectImage(4);
    f.doc.SetRate(9);
    f.doc.m_slots[4].image.Fill(0xFF123456);
    ASSERT_TRUE(f.doc.WriteDocument(false, true));
    ASSERT_TRUE(ReadAniFileData(path, 256, back));
    ASSERT_EQ(back.frames.size(), 4u);
    // The new frame, index 3, carries the four other sizes step 4 had.
    EXPECT_EQ(back.frames[3].otherEntries.size(), 4u);
    EXPECT_EQ(back.rates[4], 9u);
}

// An animated cursor without a hotspot (opened from icon frames, or icon files appended to it)
// is saved with icon frames; one with a hotspot (placed, or brought by appended cursor frames)
// with cursor frames clicking at it. gdk-pixbuf plays each.
TEST_F(DocumentFilesTest, AnAnimatedCursorWithoutAHotspotIsSavedWithIconFrames)
{
    // One 16-pixel icon of one colour, to append.
    qn::test::WriteBytes(At("small.ico"), qn::test::MakeIconFile({ { 16, 16, 0xFF204060 } }));
    // Two one-frame animations of a 2 x 2 frame, one of icon frames and one of cursor frames
    // clicking at (1, 1).
    for (uint16_t type : { kIconType, kCursorType }) {
        SAniFileData ani;
        ani.frameType = type;
        ani.frames.push_back(SmallFrame(0xFF102030));
        ani.frames.back().image.hotspot = type == kCursorType ? POINT { 1, 1 } : POINT {};
        ani.rates.push_back(4);
        ASSERT_TRUE(WriteAniFileData(At(type == kIconType ? "icons.ani" : "cursors.ani"), ani, {}));
    }
    struct Case
    {
        const char* what;
        const char* open; // a file opened first, or none: a new animated cursor
        const char* append; // a file appended, or none
        bool placeHotspot; // on the last image, at (1, 0)
        uint16_t frameType;
        POINT lastHotspot; // the last frame's, as saved
        int lastSide; // the last frame's, as gdk-pixbuf plays it
        uint32_t lastColour;
    };
    // The last side is 32 when a new document's own image is last, 16 when the appended icon is
    // last, and 2 when a frame of the written animations is last.
    const Case cases[] = {
        { "a new animation", nullptr, nullptr, false, kCursorType, { 0, 0 }, 32, 0xFF806040 },
        { "an icon file appended", nullptr, "small.ico", false, kIconType, { 0, 0 }, 16, 0xFF204060 },
        { "an icon file appended, then a hotspot placed", nullptr, "small.ico", true, kCursorType, { 1, 0 },
            16, 0xFF204060 },
        { "a file of icon frames", "icons.ani", nullptr, false, kIconType, { 0, 0 }, 2, 0xFF102030 },
        { "a file of icon frames with cursor frames appended", "icons.ani", "cursors.ani", false, kCursorType,
            { 1, 1 }, 2, 0xFF102030 },
        { "a file of cursor frames", "cursors.ani", nullptr, false, kCursorType, { 1, 1 }, 2, 0xFF102030 },
    };
    // Each case starts from its own document, so no hotspot or frame carries over.
    for (const Case& c : cases) {
        DocumentFixture g;
        if (c.open) {
            ASSERT_TRUE(g.doc.LoadFile(At(c.open), false)) << c.what;
        } else {
            // A new animated cursor whose first image is filled, so gdk-pixbuf's playing can be
            // matched by colour.
            g.doc.ApplyDocumentType(kDocumentAniCursor);
            g.doc.m_slots[0].image.Fill(0xFF806040);
        }
        if (c.append) {
            ASSERT_TRUE(g.doc.LoadFile(At(c.append), true)) << c.what;
        }
        const int images = g.doc.GetImageCount();
        if (c.placeHotspot) {
            // The hotspot goes on the last image, so the last frame shows it as saved.
            g.doc.SelectImage(images - 1);
            g.doc.SetHotspot(1, 0);
        }
        const std::string saved = At("saved.ani");
        g.host.saveChoice = { saved, 1 };
        ASSERT_TRUE(g.doc.SaveObjectAs()) << c.what;
        // Every frame of one file carries the same type.
        EXPECT_EQ(FrameTypes(saved), std::vector<uint16_t>(size_t(images), c.frameType)) << c.what;
        SAniFileData back;
        ASSERT_TRUE(ReadAniFileData(saved, 256, back)) << c.what;
        ASSERT_EQ(back.frames.size(), size_t(images)) << c.what;
        EXPECT_EQ(back.frameType, c.frameType) << c.what;
        EXPECT_EQ(back.frames.back().image.hotspot.x, c.lastHotspot.x) << c.what;
        EXPECT_EQ(back.frames.back().image.hotspot.y, c.lastHotspot.y) << c.what;
        // gdk-pixbuf is optional; without it only the file's own content is checked.
        if (!qn::test::PixbufPresent())
            continue;
        std::vector<qn::test::PixbufStep> played;
        ASSERT_TRUE(qn::test::PlayWithPixbuf(saved, size_t(images), played)) << c.what;
        // One more than the frames: the loop comes back to the first.
        ASSERT_EQ(played.size(), size_t(images) + 1) << c.what;
        // The step before that extra one is the last frame.
        EXPECT_EQ(played[size_t(images) - 1].width, c.lastSide) << c.what;
        ASSERT_FALSE(played[size_t(images) - 1].pixels.empty()) << c.what;
        EXPECT_EQ(played[size_t(images) - 1].pixels[0], c.lastColour) << c.what;
    }
}

// An appended animated cursor brings its title and author; one without them leaves
// the document's as they were.
TEST_F(DocumentFilesTest, AppendedAnimatedCursorBringsItsTitleAndAuthor)
{
    // A one-frame animation titled Spinner by Tests, as AniData sets them.
    const std::string named = WriteAni("named.ani", { 6 });
    // The same animation with its title and author cleared.
    SAniFileData plain = AniData({ 6 });
    plain.title.clear();
    plain.author.clear();
    ASSERT_TRUE(WriteAniFileData(At("plain.ani"), plain, {}));
    struct Case
    {
        std::string path;
        const char* title;
        const char* author;
    } cases[] = {
        { named, "Spinner", "Tests" },
        { At("plain.ani"), "Mine", "Me" },
    };
    // Each case starts from an animated cursor with its own title and author, so a file without
    // them must leave these as they are.
    for (const Case& c : cases) {
        DocumentFixture g;
        g.doc.ApplyDocumentType(kDocumentAniCursor);
        g.doc.m_strAniTitle = "Mine";
        g.doc.m_strAniAuthor = "Me";
        ASSERT_TRUE(g.doc.LoadFile(c.path, true)) << c.path;
        // The new document's one image and the appended frame.
        EXPECT_EQ(g.doc.GetImageCount(), 2) << c.path;
        EXPECT_EQ(g.doc.m_strAniTitle, c.title) << c.path;
        EXPECT_EQ(g.doc.m_strAniAuthor, c.author) << c.path;
    }
}

// Opens a three-frame animation and saves it under another name, checking rates, hotspots and each
// frame's four other sizes.
TEST_F(DocumentFilesTest, AnimatedCursorKeepsFramesRatesHotspotsAndOtherSizes)
{
    // A rate of 0 at frame 1 shows how a zero rate is written.
    const std::string path = WriteAni("spin.ani", { 6, 0, 20 });
    ASSERT_TRUE(f.doc.LoadFile(path, false));
    ASSERT_EQ(f.doc.GetImageCount(), 3);
    EXPECT_EQ(f.doc.m_nDocumentType, kDocumentAniCursor);
    EXPECT_EQ(f.doc.GetRate(0), 6u);
    EXPECT_EQ(f.doc.GetRate(2), 20u);
    // The slot keeps the rate read from the file alongside the shown one.
    EXPECT_EQ(f.doc.m_slots[2].savedRate, 20u);
    EXPECT_EQ(f.doc.m_strAniTitle, "Spinner");
    EXPECT_EQ(f.doc.m_strAniAuthor, "Tests");
    EXPECT_EQ(f.doc.GetImageHotspot(1).x, 15);
    // Named once, in the notice about the kept sizes.
    EXPECT_EQ(MessagesWith("spin.ani"), 1u);

    f.doc.SelectImage(1);
    // Sets image 1's rate to 0 through the document rather than through the file.
    f.doc.SetRate(0);
    ASSERT_EQ(f.doc.GetRate(1), 0u);
    const std::string copy = At("copy.ani");
    f.host.saveChoice = { copy, 1 };
    ASSERT_TRUE(f.doc.SaveObjectAs());
    // After a successful Save As the document takes the new path and name.
    EXPECT_EQ(f.doc.m_filePath.GetPath(), copy);
    EXPECT_EQ(f.doc.m_strFileName, "copy");
    SAniFileData back;
    ASSERT_TRUE(ReadAniFileData(copy, 256, back));
    ASSERT_EQ(back.frames.size(), 3u);
    for (const SAniFrame& frame : back.frames) {
        EXPECT_EQ(frame.image.hotspot.x, 15);
        ASSERT_EQ(frame.otherEntries.size(), 4u);
        for (const SIconRawEntry& e : frame.otherEntries) {
            const int side = e.width ? e.width : 256;
            for (const SSized& s : kCursorSizes)
                if (s.side == side) {
                    // Each kept entry keeps the hotspot of its own size from kCursorSizes, not a
                    // scaled one.
                    EXPECT_EQ(e.hotspot.x, s.hotspot.x) << side;
                }
        }
    }
    // A rate of 0 is stored as WrittenAniRate maps it; the others as they were.
    EXPECT_EQ(back.rates, (std::vector<uint32_t> { 6, WrittenAniRate(0), 20 }));
    // After saving, the document shows the rate the file holds instead of the 0 it was given.
    EXPECT_EQ(f.doc.GetRate(1), WrittenAniRate(0)) << "the document shows the rate the file holds";
    EXPECT_EQ(back.title, "Spinner");
}

// Each case opens one name into a fresh document: icons open whatever the case of their extension,
// and every failure leaves the document as it was, with a message saying why.
TEST_F(DocumentFilesTest, OpeningByExtension)
{
    // Icon files of five sizes, one named with an upper-case extension.
    WriteCursor("icon.ico", kIconType);
    WriteCursor("UPPER.ICO", kIconType);
    // Text under an icon name, and files whose extensions send them elsewhere.
    WriteText("text.ico", "not an icon at all");
    WriteText("picture.png", "\x89PNG");
    WriteText("program.exe", "MZ");
    // A folder whose name ends like an icon file.
    std::filesystem::create_directory(At("folder.ico"));
    // Entries that name one block so often that keeping them would pass the limit on what a file
    // of its size may hold.
    qn::test::WriteBytes(At("shared.ico"), qn::test::MakeIconFileNamingOneBlock(4000));
    struct Case
    {
        std::string name;
        bool loads;
        const char* says;
    } cases[] = {
        { "icon.ico", true, nullptr },
        { "UPPER.ICO", true, nullptr },
        { "text.ico", false, "is not an icon, cursor or animated cursor file" },
        { "missing.ico", false, "Sorry, file 'missing.ico' not found!" },
        // Pictures go to the import window (none here); other files to the search window,
        // which finds no icon in this one.
        { "picture.png", false, "cannot be opened here" },
        { "program.exe", false, "Sorry, icons not found in this file!" },
        { "folder.ico", false, "Sorry, file 'folder.ico' cannot be read!\nIt is a folder, not a file." },
        { "shared.ico", false, "Sorry, file 'shared.ico' is too large to be read!\n" },
        { "shared.ico", false, "would pass the limit of" },
    };
    // shared.ico appears twice so both parts of its one message are checked.
    for (const Case& c : cases) {
        DocumentFixture g;
        // The green first pixel marks the document before the open, so a replaced or altered image
        // shows.
        g.doc.GetImage(0)->Fill(0xFF00FF00);
        const bool loaded = g.doc.LoadFile(At(c.name), false);
        EXPECT_EQ(loaded, c.loads) << c.name;
        if (c.loads) {
            EXPECT_EQ(g.doc.m_nDocumentType, kDocumentIcon);
            // A negative hotspot is how the document shows it has none.
            EXPECT_LT(g.doc.m_nHotspotX, 0) << "an icon has no hotspot";
            // A loaded icon goes first in the icons history.
            EXPECT_EQ(g.doc.m_iconsHistory.GetAt(0), At(c.name));
        } else {
            // A failed open leaves the document as it was and says why.
            EXPECT_EQ(g.doc.GetImageCount(), 1) << c.name;
            EXPECT_EQ(g.doc.GetImage(0)->GetPixels()[0], 0xFF00FF00u) << c.name;
            ASSERT_FALSE(g.host.messages.empty()) << c.name;
            EXPECT_NE(g.host.messages.back().text.find(c.says), std::string::npos)
                << g.host.messages.back().text;
        }
    }
}

// With an import window, a picture file opens there; its result joins the document,
// which is not replaced by the open.
TEST_F(DocumentFilesTest, PicturesOpenThroughTheImportWindow)
{
    // A file that starts like a picture; the fake import window's result, a blue 16-pixel image,
    // is set here.
    WriteText("picture.png", "\x89PNG");
    f.host.importResult.Create(16, 16, false);
    f.host.importResult.Fill(0xFF0000FF);
    // The first open is cancelled in the import window: it reports failure and the document keeps
    // its one image.
    f.host.importAnswer = IDCANCEL;
    EXPECT_FALSE(f.doc.LoadFile(At("picture.png"), false));
    ASSERT_EQ(f.host.imports.size(), 1u);
    EXPECT_EQ(f.host.imports[0].path, At("picture.png"));
    EXPECT_EQ(f.host.imports[0].pictureWidth, 0);
    EXPECT_EQ(f.doc.GetImageCount(), 1);
    f.host.importAnswer = IDOK;
    // Opened again through LoadFiles with OK: the imported image joins the document as a second
    // image, becomes current, and no error is shown.
    f.doc.LoadFiles({ At("picture.png") }, false);
    ASSERT_EQ(f.doc.GetImageCount(), 2);
    EXPECT_EQ(f.doc.GetCurrentImage()->GetPixels()[0], 0xFF0000FFu);
    EXPECT_TRUE(f.host.messages.empty());
}

// A picture opened together with an icon: what the import window put in counts as
// opened, so the icon joins the document instead of replacing it.
TEST_F(DocumentFilesTest, FilesOpenedAfterAnImportedPictureJoinIt)
{
    WriteText("picture.png", "\x89PNG");
    const std::string icon = WriteCursor("icon.ico", kIconType);
    // Added: 1 + the imported 1 + the icon's 2 = 4, imported at index 1. In place: the picture
    // replaces the document, so the imported 1 + 2 = 3, imported at index 0. Cancelled: nothing
    // was opened first, so the icon replaces the document, giving 2 images named icon.
    struct Case
    {
        const char* what;
        int answer;
        int action;
        int count;
        int imported; // where the imported image is, -1: nowhere
    } cases[] = {
        { "added as an image", IDOK, 0, 4, 1 },
        { "in place of the document", IDOK, kPasteReplaceDocument, 3, 0 },
        { "cancelled", IDCANCEL, 0, 2, -1 },
    };
    for (const Case& c : cases) {
        DocumentFixture g;
        g.doc.GetImage(0)->Fill(0xFF00FF00);
        // Unmodified, so a replacing open asks nothing.
        g.doc.m_bModified = false;
        g.host.importResult.Create(16, 16, false);
        g.host.importResult.Fill(0xFF0000FF);
        g.host.importAnswer = c.answer;
        g.host.importAction = c.action;
        // The dialog returns both files, picture first.
        g.host.openChoice = { At("picture.png"), icon };
        g.doc.ShowOpenDialog(kOpenModeDialog);
        ASSERT_EQ(g.doc.GetImageCount(), c.count) << c.what;
        if (c.imported >= 0) {
            EXPECT_EQ(g.doc.GetImage(c.imported)->GetPixels()[0], 0xFF0000FFu) << c.what;
            // The icon joined the imported work, so the document does not take the icon's name,
            // and the work is unsaved.
            EXPECT_NE(g.doc.m_strFileName, "icon") << c.what;
            EXPECT_TRUE(g.doc.m_bModified) << c.what;
        } else {
            EXPECT_EQ(g.doc.m_strFileName, "icon") << c.what;
        }
        // The original green image survives only when the picture was added to the document.
        EXPECT_EQ(g.doc.GetImage(0)->GetPixels()[0] == 0xFF00FF00u, c.action == 0 && c.answer == IDOK) << c.what;
    }
}

TEST_F(DocumentFilesTest, ReplacingOpenOfFilesNoneOfWhichLoadsKeepsTheDocument)
{
    // A file holding only a RIFF id, which cannot be read.
    WriteText("bad.cur", "RIFF");
    // A second image sets the document apart from a fresh one.
    f.doc.AddImage(16, 16, 8, nullptr, true);
    f.doc.m_bModified = false;
    // Neither file loads, so nothing replaces the document: it keeps both images and stays
    // untitled, with one message per failed file.
    f.host.openChoice = { At("bad.cur"), At("gone.ico") };
    f.doc.ShowOpenDialog(kOpenModeDialog);
    EXPECT_EQ(f.doc.GetImageCount(), 2);
    EXPECT_TRUE(f.doc.m_bUntitled);
    EXPECT_EQ(f.host.messages.size(), 2u);
}

// The missing file fails on its own, so a.ico takes the replacing place: its 2 images plus b.cur's
// 2 make 4, and the name and type come from a.
TEST_F(DocumentFilesTest, LoadFilesReplacesWithTheFirstAndAppendsTheRest)
{
    const std::string a = WriteCursor("a.ico", kIconType);
    const std::string b = WriteCursor("b.cur", kCursorType, 9);
    f.doc.LoadFiles({ At("missing.ico"), a, b }, false);
    ASSERT_EQ(f.doc.GetImageCount(), 4);
    EXPECT_EQ(f.doc.m_strFileName, "a");
    EXPECT_EQ(f.doc.m_nDocumentType, kDocumentIcon) << "an appended file does not change the type";
    EXPECT_EQ(f.doc.GetImageHotspot(2).x, 15) << "appended cursor images keep their own hotspot";
    EXPECT_TRUE(f.doc.m_bModified) << "appended images are unsaved";

    DocumentFixture g;
    // An animated cursor of one image with rate 9; appending the two cursor images makes 3.
    g.doc.ApplyDocumentType(kDocumentAniCursor);
    g.doc.SetRate(9);
    g.doc.LoadFiles({ b }, true);
    EXPECT_EQ(g.doc.GetImageCount(), 3);
    EXPECT_EQ(g.doc.GetRate(0), 0u) << "an appended cursor clears the rates";
    // Scaling rates with the speed slider cannot revive a cleared rate.
    g.doc.ScaleRates(10);
    EXPECT_EQ(g.doc.GetRate(0), 0u) << "the speed slider brings back no rate the cursor cleared";
    EXPECT_TRUE(g.doc.m_bUntitled);
}

// Every depth of every kind round-trips: a document of two images is saved through DoSave,
// reloaded into a fresh fixture, and checked for kind, count and depth.
TEST_F(DocumentFilesTest, SavingEveryKindAndDepthReadsBack)
{
    for (unsigned depth : { 1u, 4u, 8u, 24u, 32u }) {
        for (int kind : { kDocumentIcon, kDocumentCursor, kDocumentAniCursor }) {
            DocumentFixture g;
            g.doc.ApplyDocumentType(kind);
            // Image 0 takes the depth, and a second 16-pixel image of the same depth is added.
            g.doc.SetImageDepth(0, depth);
            g.doc.AddImage(16, 16, depth, nullptr, false);
            // Painted after the depth is set, so the 32-bit case can compare a pixel.
            Paint(*g.doc.GetImage(0), depth);
            const std::string path = At("doc" + std::to_string(depth) + (kind == 2 ? ".ani" : ".ico"));
            g.host.saveChoice = { path, kind == kDocumentCursor ? 2 : 1 };
            // Untitled, so DoSave goes through the save dialog and its choice.
            g.doc.DoSave(0);
            ASSERT_FALSE(g.doc.m_bModified) << depth << "/" << kind;
            EXPECT_FALSE(g.doc.m_bUntitled);
            EXPECT_EQ(g.doc.m_filePath.GetPath(), path);
            DocumentFixture r;
            ASSERT_TRUE(r.doc.LoadFile(path, false)) << depth << "/" << kind;
            ASSERT_EQ(r.doc.GetImageCount(), 2);
            EXPECT_EQ(r.doc.m_nDocumentType, kind);
            EXPECT_EQ(r.doc.GetImageDepth(1), depth == 24 ? 24u : depth);
            // Only 32 bits keeps the painted colours unchanged, so only that depth compares a
            // pixel.
            if (depth == 32) {
                EXPECT_EQ(r.doc.GetImage(0)->GetPixels()[5], g.doc.GetImage(0)->GetPixels()[5]);
            }
        }
    }
}

TEST_F(DocumentFilesTest, CursorWithoutHotspotSavesTopLeftAndIconSavedAsCursorKeepsItsHotspot)
{
    // An icon document with no hotspot saved under a cursor name with save choice 2: the file is a
    // cursor while the document stays an icon, and the missing hotspot is written as (0, 0).
    f.doc.m_nHotspotX = kNoHotspot;
    f.host.saveChoice = { At("plain.cur"), 2 };
    ASSERT_TRUE(f.doc.SaveObjectAs());
    EXPECT_EQ(f.doc.m_nDocumentType, kDocumentIcon) << "the type stays";
    // The cursors history, not the icons one, records the file.
    EXPECT_EQ(f.doc.m_cursorsHistory.GetAt(0), At("plain.cur"));
    SIconFileData back;
    ASSERT_TRUE(ReadIconFileData(At("plain.cur"), 16, back));
    EXPECT_EQ(back.type, kCursorType);
    EXPECT_EQ(back.images[0].hotspot.x, 0);

    // A hotspot placed afterwards is written as placed.
    f.doc.SetHotspot(3, 4);
    f.host.saveChoice = { At("spot.cur"), 2 };
    ASSERT_TRUE(f.doc.SaveObjectAs());
    ASSERT_TRUE(ReadIconFileData(At("spot.cur"), 16, back));
    EXPECT_EQ(back.images[0].hotspot.x, 3);
    EXPECT_EQ(back.images[0].hotspot.y, 4);
}

// A write into a folder that does not exist fails, and the document stays modified, untitled and
// without a path.
TEST_F(DocumentFilesTest, FailedSaveIsReportedAndKeepsTheDocumentUnsaved)
{
    f.doc.m_bModified = true;
    f.host.saveChoice = { At("no-such-folder/x.ico"), 1 };
    EXPECT_FALSE(f.doc.SaveObjectAs());
    EXPECT_TRUE(f.doc.m_bModified);
    EXPECT_TRUE(f.doc.m_bUntitled);
    EXPECT_TRUE(f.doc.m_filePath.GetPath().empty()) << "the path moves only with a written file";
    // The message names only the file's own name and adds the system's reason.
    EXPECT_EQ(MessagesWith("Sorry, file 'x.ico' could not be written!\nNo such file or directory."), 1u);
    // The host is disabled while saving and enabled again afterwards, even when the write fails.
    EXPECT_EQ(f.host.enableCalls, (std::vector<bool> { false, true }));
}

TEST_F(DocumentFilesTest, ASaveOverAFileAnotherHoldsLockedSaysWhyItFailed)
{
    // A second name makes the save write in place, where another's lock is honoured.
    const std::string held = At("held.ico");
    qn::test::WriteBytes(held, qn::test::MakeIconFile({ { 16, 16, 0xFF204060 } }));
    std::filesystem::create_hard_link(held, At("other-name.ico"));
    const auto before = qn::test::ReadBytes(held);
    // O_CLOEXEC keeps the descriptor from passing to any program the test starts.
    const int holder = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // lockf with length 0 from offset 0 locks the whole file, including any growth past its end.
    ASSERT_EQ(::lockf(holder, F_LOCK, 0), 0);
    f.doc.m_bModified = true;
    f.host.saveChoice = { held, 1 };
    f.host.answers = { IDYES };
    EXPECT_FALSE(f.doc.SaveObjectAs());
    ::close(holder);
    EXPECT_TRUE(f.doc.m_bModified);
    // Not a byte changed: the failed save neither truncated nor partly wrote the file.
    EXPECT_EQ(qn::test::ReadBytes(held), before);
    EXPECT_EQ(MessagesWith("Sorry, file 'held.ico' could not be written!\nIt is locked by another program, or "
                           "by a save of it that has not ended."),
        1u);
}

TEST_F(DocumentFilesTest, ASaveOverANameThatIsNoFileSaysWhatTheNameIs)
{
    const std::string pipe = At("pipe.ico");
    // A named pipe under an icon name, which the save must refuse with a message saying what it
    // is.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    f.doc.m_bModified = true;
    f.host.saveChoice = { pipe, 1 };
    f.host.answers = { IDYES };
    EXPECT_FALSE(f.doc.SaveObjectAs());
    EXPECT_TRUE(f.doc.m_bModified);
    EXPECT_EQ(MessagesWith("Sorry, file 'pipe.ico' could not be written!\nIt is a named pipe, not a file."), 1u);
}

TEST_F(DocumentFilesTest, SaveFirstGoesOnOnlyWhenTheSaveHappened)
{
    // Cancel stops; No goes on without saving; Yes goes on only when the save dialog gives a path
    // and the write succeeds. Each case is run through both the exit question and the save
    // question.
    struct Case
    {
        std::vector<int> answers;
        std::string savePath;
        bool goesOn;
        bool modified;
    } cases[] = {
        { { IDCANCEL }, "", false, true },
        { { IDNO }, "", true, false },
        { { IDYES }, "", false, true }, // the save dialog was cancelled
        { { IDYES }, "no-such-folder/x.ico", false, true }, // the write failed
        { { IDYES }, "ok.ico", true, false },
    };
    for (const Case& c : cases) {
        for (bool exit : { false, true }) {
            DocumentFixture g;
            // A fresh document with an unsaved change, so both calls ask first.
            qn::test::EditDocument(g.doc);
            g.host.answers = { c.answers.begin(), c.answers.end() };
            // An empty path stands for a cancelled save dialog.
            g.host.saveChoice = { c.savePath.empty() ? "" : At(c.savePath), 1 };
            const bool goesOn = exit ? g.doc.QueryExit() : g.doc.QuerySaveDocument();
            EXPECT_EQ(goesOn, c.goesOn) << c.answers[0] << " " << c.savePath;
            // An exit that goes on ends the program: what its flag says then is read by nobody.
            if (!(exit && goesOn)) {
                EXPECT_EQ(g.doc.m_bModified, c.modified) << c.answers[0] << " " << c.savePath;
            }
        }
    }
}

// Export writes one image as an icon file and leaves the document's path alone.
TEST_F(DocumentFilesTest, ExportWritesTheCurrentImageWithoutMovingTheDocument)
{
    const std::string path = WriteCursor("doc.cur");
    ASSERT_TRUE(f.doc.LoadFile(path, false));
    // Image 0 at 8 bits, to see the depth carried into the export.
    f.doc.SetImageDepth(0, 8);
    f.host.saveChoice = { At("one.ico"), 1 };
    ASSERT_TRUE(f.doc.SaveCurrentImage());
    EXPECT_EQ(f.doc.m_filePath.GetPath(), path);
    // The save dialog proposes the document's own name.
    EXPECT_EQ(f.host.requests.back().fileName, "doc");
    SIconFileData back;
    ASSERT_TRUE(ReadIconFileData(At("one.ico"), 16, back));
    ASSERT_EQ(back.images.size(), 1u);
    // Written as an icon even though the document is a cursor.
    EXPECT_EQ(back.type, kIconType);
    EXPECT_EQ(back.images[0].bitCount, 8u);

    // A failed export reports the write error and still leaves the path alone.
    f.host.saveChoice = { At("no-such-folder/one.ico"), 1 };
    EXPECT_FALSE(f.doc.SaveCurrentImage());
    EXPECT_EQ(MessagesWith("could not be written"), 1u);
    EXPECT_EQ(f.doc.m_filePath.GetPath(), path);
}

// The three kept sizes of a cursor cannot go into an icon saved from it.
TEST_F(DocumentFilesTest, SavingAsAnotherKindTellsThatKeptEntriesAreLeftOut)
{
    const std::string path = WriteCursor("arrow.cur");
    ASSERT_TRUE(f.doc.LoadFile(path, false));
    f.host.messages.clear();
    f.host.saveChoice = { At("arrow.ico"), 1 };
    // Cancel answers the warning and writes nothing.
    f.host.answers = { IDCANCEL };
    EXPECT_FALSE(f.doc.SaveObjectAs());
    EXPECT_FALSE(std::filesystem::exists(At("arrow.ico")));
    ASSERT_EQ(MessagesWith("will not be included"), 1u);
    // OK writes the two images and no kept entries.
    f.host.answers = { IDOK };
    EXPECT_TRUE(f.doc.SaveObjectAs());
    SIconFileData back;
    ASSERT_TRUE(ReadIconFileData(At("arrow.ico"), 16, back));
    EXPECT_EQ(back.images.size(), 2u);
    EXPECT_TRUE(back.kept.empty());
}

// The question before saving as another kind counts what it leaves out in words that fit.
TEST_F(DocumentFilesTest, TheLeftOutEntriesAreCountedInWordsThatFitTheCount)
{
    // A 48-pixel image is kept: one kept entry is counted as One, two as 2.
    struct Case
    {
        std::vector<int> sides;
        const char* told;
    };
    const Case cases[] = {
        { { 16, 48 }, "One image that this program keeps without editing will not be included" },
        { { 16, 48, 64 }, "2 images that this program keeps without editing will not be included" },
    };
    for (const Case& c : cases) {
        SIconFileData data;
        // Saved as a cursor, so saving to an .ico name counts as another kind.
        data.type = kCursorType;
        for (int side : c.sides) {
            SIconImage& image = data.images.emplace_back();
            image.image.Create(side, side, true);
            Paint(image.image, uint32_t(side));
            image.bitCount = 32;
        }
        ASSERT_TRUE(WriteIconFileData(At("few.cur"), data, {}));
        ASSERT_TRUE(f.doc.LoadFile(At("few.cur"), false));
        // Cleared after the open, so the one message left is the question.
        f.host.messages.clear();
        f.host.saveChoice = { At("few.ico"), 1 };
        f.host.answers = { IDCANCEL };
        EXPECT_FALSE(f.doc.SaveObjectAs());
        ASSERT_EQ(f.host.messages.size(), 1u) << c.told;
        // The question must start with the counted words.
        EXPECT_EQ(f.host.messages[0].text.rfind(c.told, 0), 0u) << f.host.messages[0].text;
    }
}

// A library file anywhere in a drop stops the whole drop; icons and cursors open with the first
// replacing the document and the rest appended, and the append flag adds them all.
TEST_F(DocumentFilesTest, DroppedFiles)
{
    const std::string a = WriteCursor("a.ico", kIconType);
    const std::string c = WriteCursor("c.cur");
    f.doc.OnDropFiles({ a, At("lib.icl"), c }, false);
    // Not even a.ico, dropped before the library, opened.
    EXPECT_EQ(f.doc.GetImageCount(), 1) << "a library ends the drop";
    // Without a library window the user hears why nothing opened; with one it opens there.
    EXPECT_EQ(MessagesWith("'lib.icl'"), 1u);
    f.host.libraryWindow = true;
    f.doc.OnDropFiles({ At("more.icl") }, false);
    // The host records every library handed to it; only the first, with no library window, cost a
    // message.
    EXPECT_EQ(f.host.libraries, (std::vector<std::string> { At("lib.icl"), At("more.icl") }));
    EXPECT_EQ(MessagesWith(".icl'"), 1u);
    // Replacing: a.ico's 2 images plus c.cur's 2.
    f.doc.OnDropFiles({ a, c }, false);
    EXPECT_EQ(f.doc.GetImageCount(), 4);
    EXPECT_EQ(f.doc.m_strFileName, "a");
    // Appending c.cur again gives 6.
    f.doc.OnDropFiles({ c }, true);
    EXPECT_EQ(f.doc.GetImageCount(), 6);
    // A replacing drop on unsaved changes asks first; Cancel keeps everything.
    f.host.messages.clear();
    // Cancel answers the Save file? question, asked because the appends left the document
    // modified.
    f.host.answers = { IDCANCEL };
    f.doc.OnDropFiles({ c }, false);
    EXPECT_EQ(f.doc.GetImageCount(), 6);
    EXPECT_EQ(MessagesWith("Save file?"), 1u);
}

// One replacement asks once: an open (F3) or a drop of a picture that the import window opens as a
// new object asks "Save file?" before the picture is chosen and not again after it. No keeps the
// mark until the picture is in; Cancel in the question or the import window keeps the work whole.
TEST_F(DocumentFilesTest, APictureReplacingTheDocumentAsksOnce)
{
    // Each case drops or opens the same picture, whose import window would replace the document.
    WriteText("picture.png", "\x89PNG");
    struct Case
    {
        const char* what;
        bool drop;
        int answer; // to "Save file?"
        int importAnswer;
        bool replaced;
    };
    const Case cases[] = {
        { "F3, No, OK", false, IDNO, IDOK, true },
        { "drop, No, OK", true, IDNO, IDOK, true },
        { "F3, No, import cancelled", false, IDNO, IDCANCEL, false },
        { "drop, No, import cancelled", true, IDNO, IDCANCEL, false },
        { "F3, Cancel", false, IDCANCEL, IDOK, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentFixture g;
        // An edited document, so replacing it asks first.
        qn::test::EditDocument(g.doc);
        // The work came from a file: a new object in its place names none.
        g.doc.m_strFileName = "kept";
        g.doc.m_filePath.SetPath(At("kept.ico"));
        g.doc.m_bUntitled = false;
        // The edited first pixel, to tell the work from the picture.
        const uint32_t edited = g.doc.GetCurrentImage()->GetPixels()[0];
        g.host.importResult.Create(16, 16, false);
        g.host.importResult.Fill(0xFF0000FF);
        g.host.importAnswer = c.importAnswer;
        // The import window answers that the picture takes the document's place.
        g.host.importAction = kPasteReplaceDocument;
        g.host.answers = { c.answer };
        g.host.openChoice = { At("picture.png") };
        if (c.drop)
            g.doc.OnDropFiles({ At("picture.png") }, false);
        else
            g.doc.ShowOpenDialog(kOpenModeDialog);
        // Asked exactly once, before the import window, whatever came after.
        EXPECT_EQ(MessagesIn(g, "Save file?"), 1u);
        // Modified in every case: a replacement is unsaved new work, and kept work is still
        // unsaved.
        EXPECT_TRUE(g.doc.IsModified());
        ASSERT_EQ(g.doc.GetImageCount(), 1);
        if (c.replaced) {
            EXPECT_EQ(g.doc.GetCurrentImage()->GetPixels()[0], 0xFF0000FFu);
        } else {
            EXPECT_EQ(g.doc.GetCurrentImage()->GetPixels()[0], edited);
        }
        // A replaced document is untitled, with no path or name; a kept one keeps all three.
        EXPECT_EQ(g.doc.m_bUntitled, c.replaced);
        EXPECT_EQ(g.doc.m_filePath.GetPath().empty(), c.replaced);
        EXPECT_EQ(g.doc.m_strFileName, c.replaced ? "" : "kept");
    }
}

// Save as starts in the working folder for every kind of document.
TEST_F(DocumentFilesTest, SaveAsStartsInTheWorkingFolder)
{
    // The working folder with a trailing separator, as the request is compared.
    g_lastWorkingFolder = m_dir.path().string() + "/";
    for (int kind : { kDocumentIcon, kDocumentCursor, kDocumentAniCursor }) {
        f.doc.ApplyDocumentType(kind);
        f.host.requests.clear();
        // No save choice is set; only the dialog request it makes is checked.
        f.doc.SaveObjectAs();
        ASSERT_EQ(f.host.requests.size(), 1u);
        EXPECT_EQ(f.host.requests[0].folder, g_lastWorkingFolder) << kind;
    }
}

// The language file holds the question; the file's name follows it quoted.
TEST_F(DocumentFilesTest, SaveQuestionNamesTheFileInEveryLanguage)
{
    // A language whose file gives the save question without the file name.
    LanguageFolder folder;
    folder.Add("Testish", "[Msg]\nsave_icon_rewrite=Datei speichern\n");
    // Sets up the program's globals so the language manager sees the added language.
    InitProgramGlobals();
    ASSERT_TRUE(g_languageManager.SelectLanguage("Testish"));
    const std::string path = WriteCursor("named.ico", kIconType);
    ASSERT_TRUE(f.doc.LoadFile(path, false));
    // No answers the question; only its wording matters here.
    f.host.answers = { IDNO };
    f.doc.DoSave(kCmdSaveObject);
    ASSERT_FALSE(f.host.messages.empty());
    // The language's text, then the file name quoted and a question mark.
    EXPECT_EQ(f.host.messages.back().text, "Datei speichern 'named.ico'?");
    InitProgramGlobals();
}

// Yes to saving first, then No to writing the file: the open stops and says why; only Cancel
// stops it without a word.
TEST_F(DocumentFilesTest, AnOpenStoppedForAnUnsavedIconSaysSoUnlessCancelled)
{
    struct Case
    {
        std::deque<int> answers;
        size_t messages; // the questions, and the notice after a save that did not happen
    };
    // Yes then No: the save-first question, the question before writing the file and the notice.
    // Cancel: the save-first question only.
    const Case cases[] = { { { IDYES, IDNO }, 3 }, { { IDCANCEL }, 1 } };
    const std::string path = WriteCursor("named.ico", kIconType);
    const std::string other = WriteCursor("other.ico", kIconType);
    for (const Case& c : cases) {
        // Each case reopens the file so it starts named and unsaved before the edit.
        ASSERT_TRUE(f.doc.LoadFile(path, false));
        qn::test::EditDocument(f.doc);
        f.host.messages.clear();
        f.host.requests.clear();
        f.host.answers = c.answers;
        f.host.openChoice = { other };
        // The open stops before its file dialog, so other.ico is never loaded.
        f.doc.ShowOpenDialog(kOpenModeDialog);
        EXPECT_TRUE(f.host.requests.empty()) << "no file dialog after the open stopped";
        EXPECT_EQ(f.doc.m_strFileName, "named");
        EXPECT_TRUE(f.doc.m_bModified);
        ASSERT_EQ(f.host.messages.size(), c.messages);
        if (c.messages == 3) {
            EXPECT_EQ(f.host.messages.back().text, "The icon was not saved: it stays open with its changes.");
        }
    }
}

// Recent entries open by offset from each history's open mode, and every mode, even the one that
// does nothing, disables and then re-enables the host.
TEST_F(DocumentFilesTest, RecentEntriesOpenThroughTheOpenModes)
{
    const std::string icon = WriteCursor("recent.ico", kIconType);
    const std::string cursor = WriteCursor("recent.cur");
    f.doc.m_iconsHistory.Add(icon);
    f.doc.m_cursorsHistory.Add(cursor);
    // Offset 0 is the first history entry; the cursor opens as a cursor document.
    f.doc.ShowOpenDialog(kOpenModeRecentCursors + 0);
    EXPECT_EQ(f.doc.m_strFileName, "recent");
    EXPECT_EQ(f.doc.m_nDocumentType, kDocumentCursor);
    f.doc.ShowOpenDialog(kOpenModeRecentIcons + 0);
    EXPECT_EQ(f.doc.m_nDocumentType, kDocumentIcon);
    f.doc.ShowOpenDialog(kOpenModeNothing);
    f.doc.ShowOpenDialog(kOpenModeSearch);
    // Search is asked for with an empty path, and its message says it is not available.
    EXPECT_EQ(f.host.searched, (std::vector<std::string> { "" }));
    EXPECT_EQ(MessagesWith("not available"), 1u);
    // Four open modes, each a disable and an enable: 8 calls.
    EXPECT_EQ(f.host.enableCalls.size(), 8u) << "every open mode is bracketed";
}

TEST_F(DocumentFilesTest, ExportBySizeWritesOneFolderPerSize)
{
    // An untitled document exports nothing and says nothing.
    f.doc.ExportImagesBySize(true, true, true);
    EXPECT_TRUE(f.host.messages.empty()) << "an untitled document exports nothing";

    const std::string path = WriteCursor("set.ico", kIconType);
    ASSERT_TRUE(f.doc.LoadFile(path, false));
    f.host.messages.clear();
    // Image 1, the 24-pixel one, goes to 8 bits; image 0 stays at 32 bits.
    f.doc.SetImageDepth(1, 8);
    f.doc.ExportImagesBySize(true, true, true);
    ASSERT_EQ(f.host.messages.size(), 1u);
    // The 32-bit image goes out as PNG and the 8-bit one as GIF, each in a folder named by format
    // and size beside the file, and named after it.
    const std::string png = At("png/32x32/set.png");
    const std::string gif = At("gif/24x24/set.gif");
    EXPECT_EQ(f.host.messages[0].text, "Saved images:\n\n" + png + "\n\n" + gif + "\n");
    EXPECT_TRUE(std::filesystem::exists(png));
    EXPECT_TRUE(std::filesystem::exists(gif));
    // Export leaves the document's path alone.
    EXPECT_EQ(f.doc.m_filePath.GetPath(), path);
}

} // namespace

// New must drop the previous file's kept entries and undo steps: a new document saved as a cursor
// or animated cursor raises no question about left-out entries and writes nothing but its one
// image.
TEST_F(DocumentFilesTest, NewStartsWithoutWhatThePreviousFileKept)
{
    for (const bool ani : { false, true }) {
        DocumentFixture g;
        // big.ico has three kept entries, spin.ani two frames of four other sizes each.
        const std::string path = ani ? WriteAni("spin.ani", { 6, 7 }) : WriteCursor("big.ico", kIconType);
        ASSERT_TRUE(g.doc.LoadFile(path, false));
        // An undo step for image 0, so the test can see New clear it.
        g.doc.GetHistory(0)->Push(g.doc.GetImage(0), nullptr, 0, RECT { kUnsetRectLeft, 0, 0, 0 }, 0);
        g.doc.NewDocument(ani ? kDocumentAniCursor : kDocumentIcon);
        EXPECT_FALSE(g.doc.GetHistory(0)->CanUndo()) << "undo must not bring back the previous file's image";
        g.host.messages.clear();
        // Changing the type would raise the left-out question if any kept entry remained.
        g.doc.SetDocumentType(ani ? kCmdTypeAniCursor : kCmdTypeCursor);
        const std::string saved = At(ani ? "new.ani" : "new.cur");
        g.host.saveChoice = { saved, 2 };
        ASSERT_TRUE(g.doc.SaveObjectAs());
        // The streamed messages[0] is evaluated only when the expectation fails, which means the
        // vector is not empty.
        EXPECT_TRUE(g.host.messages.empty()) << g.host.messages[0].text;
        if (ani) {
            SAniFileData back;
            ASSERT_TRUE(ReadAniFileData(saved, 256, back));
            ASSERT_EQ(back.frames.size(), 1u);
            EXPECT_TRUE(back.frames[0].otherEntries.empty());
        } else {
            SIconFileData back;
            ASSERT_TRUE(ReadIconFileData(saved, 256, back));
            EXPECT_EQ(back.images.size(), 1u);
            EXPECT_TRUE(back.kept.empty()) << back.kept.size() << " entries of the previous file";
        }
    }
}

// Damaged files open what they can and say so, files with nothing editable are refused, and the
// file on disk is never changed.
TEST_F(DocumentFilesTest, DamagedAndLargeOnlyIconsSayWhatTheyHold)
{
    // Nine default test images, the size the sum below assumes.
    const std::vector<uint8_t> nine = qn::test::MakeIconFile(std::vector<qn::test::TestImage>(9));
    // The 6-byte header, nine 16-byte directory entries, then the first image's block: a 40-byte
    // bitmap header, 16 x 16 pixels of 4 bytes and 16 mask rows of 4 bytes, 1278 bytes in all.
    const size_t firstBlockEnd = 6 + 16 * 9 + 40 + 16 * 16 * 4 + 4 * 16;
    // The first n bytes of the nine-image file.
    const auto cut = [&](size_t n) { return std::vector<uint8_t>(nine.begin(), nine.begin() + long(n)); };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int images; // 0: refused, the document stays
        const char* says;
    } cases[] = {
        { "cut.ico", cut(firstBlockEnd + 100), 1,
            "'cut.ico' is damaged: only 1 of its 9 images could be read." },
        { "cut-directory.ico", cut(6 + 16 * 4), 0, "Sorry, file 'cut-directory.ico' is damaged" },
        { "large.ico", qn::test::MakeIconFile({ { 256, 256 }, { 100, 100 } }), 0,
            "'large.ico' holds only images larger than the 32 x 32 pixels this editor edits." },
        // A 16-bit bitmap, which Pillow and gdk-pixbuf read, is no damage.
        { "deep16.ico", qn::test::MakeSixteenBitIcon(), 0,
            "'deep16.ico' holds no image in a form this editor reads" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qn::test::WriteBytes(At(c.name), c.bytes);
        DocumentFixture g;
        // The green pixel shows whether a refusal left the document alone.
        g.doc.GetImage(0)->Fill(0xFF00FF00);
        EXPECT_EQ(g.doc.LoadFile(At(c.name), false), c.images > 0);
        EXPECT_EQ(MessagesIn(g, c.says), 1u);
        // Opening never writes to the file.
        EXPECT_EQ(qn::test::ReadBytes(At(c.name)), c.bytes) << "the file is left as it is";
        if (c.images == 0) {
            EXPECT_EQ(g.doc.GetImage(0)->GetPixels()[0], 0xFF00FF00u);
            continue;
        }
        EXPECT_EQ(g.doc.GetImageCount(), c.images);
        // A partly read file is reported as damaged, not refused.
        EXPECT_EQ(MessagesIn(g, "Sorry"), 0u) << "a damaged file that opened is not refused";
    }
}

namespace {

// A 32 x 32 block of an indexed icon: every colour of the palette in use, every fifth pixel transparent.
std::vector<uint8_t> IndexedBlock(int depth, const std::vector<uint32_t>& palette)
{
    // Index i * 7 modulo the palette size: 7 shares no factor with 16 or 256, so the first 16 or
    // 256 pixels use every colour once; pixel 3 with 16 colours takes 21 mod 16 = 5.
    std::vector<uint32_t> indices(32 * 32);
    std::vector<bool> mask(32 * 32);
    for (size_t i = 0; i < indices.size(); ++i) {
        indices[i] = uint32_t(i * 7 % palette.size());
        // Pixels 0, 5, 10 and so on are transparent.
        mask[i] = i % 5 == 0;
    }
    return qn::test::MakeDibBlock(32, 32, depth, palette, indices, mask);
}

} // namespace

// Indexed icons opened and saved untouched keep their depth and every pixel, as read by the
// library reader and by icotool.
TEST_F(DocumentFilesTest, UntouchedIndexedIconsKeepEveryPixelThroughOpenAndSave)
{
    // A tray icon's own 16 colours (none but black is one of the fixed 16), and 256 colours.
    const std::vector<uint32_t> own16 = { 0x000000, 0x1F497D, 0x4F81BD, 0x9BBB59, 0xF79646, 0xC0504D,
        0x8064A2, 0x4BACC6, 0xEEECE1, 0xF2DCDB, 0xDDD9C3, 0xC6D9F1, 0xD6E3BC, 0xFDEADA, 0x5A5A5A, 0xFAFAFA };
    std::vector<uint32_t> own256;
    for (uint32_t i = 0; i < 256; ++i)
        own256.push_back(i * 0x010307u % 0xFFFFFFu);
    const std::string path = At("indexed.ico");
    // Two 32-pixel images, one 4-bit with 16 colours and one 8-bit with 256.
    qn::test::WriteBytes(path,
        qn::test::MakeIconFileFromBlocks(
            { { 32, 32, 1, 4, IndexedBlock(4, own16) }, { 32, 32, 1, 8, IndexedBlock(8, own256) } }));
    SIconFileData before;
    // The decoded pixels before the document touches the file, as the reference.
    ASSERT_TRUE(ReadIconFileData(path, 16, before));
    ASSERT_EQ(before.images.size(), 2u);

    ASSERT_TRUE(f.doc.LoadFile(path, false));
    // Saved in place with no edit.
    ASSERT_TRUE(f.doc.WriteDocument(false, false));
    SIconFileData after;
    ASSERT_TRUE(ReadIconFileData(path, 16, after));
    ASSERT_EQ(after.images.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(after.images[k].bitCount, before.images[k].bitCount);
        // ASSERT stops at the first differing pixel instead of reporting up to a thousand.
        for (int i = 0; i < 32 * 32; ++i)
            ASSERT_EQ(after.images[k].image.GetPixels()[i], before.images[k].image.GetPixels()[i])
                << "image " << k << " pixel " << i;
    }

    // Another program's reading of the saved file gives the same pixels.
    if (!qn::test::ToolPresent(qn::test::kIcotool))
        GTEST_SKIP() << "icoutils missing";
    const std::filesystem::path out = m_dir.path() / "extracted";
    std::filesystem::create_directory(out);
    // icotool extracts each image of the saved file as a PNG into the folder.
    ASSERT_EQ(qn::test::RunTool(std::string(qn::test::kIcotool) + " -x -o " + qn::test::Quote(out) + " "
                  + qn::test::Quote(path)),
        0);
    for (size_t k = 0; k < 2; ++k) {
        // The extracted names carry the file's stem, the image's place counted from 1, its size
        // and its depth.
        const std::string name
            = "indexed_" + std::to_string(k + 1) + "_32x32x" + (k == 0 ? "4" : "8") + ".png";
        CDib png;
        ASSERT_GT(png.Load((out / name).string(), true), 0) << name;
        for (int i = 0; i < 32 * 32; ++i) {
            const uint32_t ours = before.images[k].image.GetPixels()[i];
            // The PNG's rows may be padded, so the pixel is found through the stride.
            const uint32_t theirs
                = png.GetPixels()[size_t(i / 32) * size_t(png.GetStride()) + size_t(i % 32)];
            ASSERT_EQ(ours >> 24 == 0 ? theirs >> 24 : theirs, ours) << name << " pixel " << i;
        }
    }
}
