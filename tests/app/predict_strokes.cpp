// What the real program should make of a fixed set of strokes: opens an icon as
// the program does, gives a canvas of the program's view size the settings the
// program starts with (the same QUINDEL_CONFIG_HOME), and replays the strokes
// through the Qt-free canvas. Prints the mouse and key actions in the canvas's
// client coordinates for the test to perform on the real window, then the
// pixels the current image must hold afterwards.
//
// Arguments: the icon, the canvas view's width and height in device pixels.

#include "app/CanvasSettings.h"
#include "app/DocumentPorts.h"
#include "app/MainWindowSettings.h"
#include "app/QuindelDlg.h"
#include "canvas/FakeCanvasHost.h"
#include "canvas/ImagePaintArea.h"

#include <cstdio>
#include <string>

namespace {

class QuietHost : public qn::app::CDocumentPrompt
{
public:
    int ShowMessage(const std::string& text, unsigned, int) override
    {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return IDOK;
    }
};

// One stroke: the key that picks its tool (a tool key or "ctrl+z"), then a drag from
// `from` to `to` in image pixels, a click when they are the same, nothing for undo.
struct SStroke
{
    const char* key;
    int tool; // -1: the key undoes once
    POINT from;
    POINT to;
};

constexpr SStroke kStrokes[] = {
    { "l", TOOL_LINE, { 3, 4 }, { 27, 12 } },
    { "f", TOOL_FILL, { 0, 0 }, { 0, 0 } },
    { "e", TOOL_ELLIPSE, { 6, 16 }, { 25, 29 } },
    { "p", TOOL_PEN, { 20, 6 }, { 20, 6 } },
    { "ctrl+z", -1, {}, {} },
};

class Replay
{
public:
    Replay(CImagePaintArea& canvas, qn::test::FakeCanvasHost& host)
        : m_canvas(canvas)
        , m_host(host)
    {
    }

    // The centre of an image pixel in client coordinates.
    POINT ClientOf(POINT image) const
    {
        const POINT origin = m_canvas.ImageOrigin();
        const int scale = int(m_canvas.GetScale());
        return { origin.x + image.x * scale + scale / 2, origin.y + image.y * scale + scale / 2 };
    }

    void Move(POINT p, unsigned flags)
    {
        std::printf("move %d %d\n", int(p.x), int(p.y));
        m_host.cursorPos = p;
        m_canvas.OnMouseMove(flags, p);
    }

    void Run(const SStroke& stroke)
    {
        std::printf("key %s\n", stroke.key);
        if (stroke.tool < 0) {
            m_canvas.Undo(true, false);
            return;
        }
        m_canvas.SetTool(stroke.tool);
        const POINT from = ClientOf(stroke.from), to = ClientOf(stroke.to);
        Move(from, 0);
        std::printf("down\n");
        m_canvas.OnLButtonDown(kMouseLeft, from);
        if (to.x != from.x || to.y != from.y)
            Move(to, kMouseLeft);
        std::printf("up\n");
        m_canvas.OnLButtonUp(0, to);
    }

private:
    CImagePaintArea& m_canvas;
    qn::test::FakeCanvasHost& m_host;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: predict_strokes icon view-width view-height\n");
        return 2;
    }
    QuietHost host;
    CQuindelDlg document(qn::app::SDocumentPorts { &host });
    document.NewDocument(qn::app::kDocumentIcon);
    if (!document.LoadFile(argv[1], false))
        return 1;

    const SMainWindowSettings settings = SMainWindowSettings::Read();
    qn::test::FakeCanvasHost canvasHost;
    CImagePaintArea canvas(&canvasHost);
    qn::app::ApplySettingsToCanvas(settings, canvas);
    canvas.SetViewSize(std::stoi(argv[2]), std::stoi(argv[3]));
    const int index = document.GetCurrentIndex();
    canvas.SetImage(document.GetCurrentImage(), document.GetHistory(index));
    canvas.SetZoom(settings.zoom - 1);

    Replay replay(canvas, canvasHost);
    for (const SStroke& stroke : kStrokes)
        replay.Run(stroke);

    const CPaintDib& image = *document.GetCurrentImage();
    std::printf("pixels %d %d\n", image.GetWidth(), image.GetHeight());
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x)
            std::printf("%08x%c", unsigned(image.GetPixel(x, y)), x + 1 < image.GetWidth() ? ' ' : '\n');
    }
    return 0;
}
