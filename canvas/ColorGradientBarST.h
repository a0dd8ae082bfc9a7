#pragma once

// The gradient strip of the fill panel without its window: the colour stops, the
// 512-entry colour table every gradient fill reads, and the strip's editing by mouse
// and keyboard (selection, hover, drag with removal off the strip, insertion by click).
// The widget turns its events into the handler calls below and paints what DrawItem
// renders; the strip tells its owner about changes through a CGradientBarHost.

#include "platform/WinTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CDib;

struct SGradientStop
{
    uint32_t color = 0; // 0xAARRGGBB
    double position = 0; // 0 left end, 1 right end
    bool operator==(const SGradientStop&) const = default;
};

constexpr int kGradientTableSize = 512;
constexpr int kGradientMarkerSize = 12;
// Timer that notices the pointer has left the strip while a marker is hovered.
constexpr int kGradientHoverTimerId = 666;
constexpr int kGradientHoverTimerMs = 100;

// What the strip asks of its window.
class CGradientBarHost
{
public:
    virtual ~CGradientBarHost() = default;
    // A change the user made (selection, drag step, insertion, removal), posted to the owner.
    virtual void Notify() { }
    virtual void Redraw() { }
    virtual void SetHoverTimer(bool /*running*/) { }
};

// Keys the strip handles.
enum class EGradientKey { Left, Right, Add, Delete, Other };

class CColorGradientBarST
{
public:
    explicit CColorGradientBarST(CGradientBarHost* host = nullptr);

    void SetHost(CGradientBarHost* host) { m_host = host; }
    // The client rectangle the marker geometry uses (left, top, right, bottom; half-open).
    void SetClientRect(const RECT& rect) { m_client = rect; }
    const RECT& ClientRect() const { return m_client; }

    void InsertStop(double pos, uint32_t color, bool notify);
    void DeleteSelectedStop();
    void SetSelectedStopColor(uint32_t color);
    void SetSelectedStopPosition(double pos);
    // Callers pass a list saved from a strip: sorted, within 0..1, at least two stops.
    void SetStops(int count, const uint32_t* colors, const double* positions);
    void SetStopsList(const std::vector<SGradientStop>& stops);
    void ReverseColors();
    uint32_t GetColorAt(double t) const;
    void SetBorderColors(bool custom, COLORREF dark, COLORREF light);
    bool HasSelectedStop() const { return m_selected >= 0 && m_selected < int(m_stops.size()); }
    void UpdateMarkerSize(int dpi);

    const std::vector<SGradientStop>& Stops() const { return m_stops; }
    const std::array<uint32_t, kGradientTableSize>& Table() const { return m_table; }
    int GetSelectedStop() const { return m_selected; }
    int GetHoverStop() const { return m_hover; }
    bool IsDragging() const { return m_dragging; }
    bool CustomFrame() const { return m_customFrame; }

    // Marker geometry in client pixels.
    int GetStopX(int index) const;
    int HitTestStop(int x) const;
    double PositionFromX(int x) const;

    // Event handlers, client coordinates; ctrl: the Ctrl key is held.
    void OnMouseMove(int x, int y, bool ctrl);
    void OnLButtonDown(int x, int y);
    void OnLButtonUp(int x, int y, bool ctrl);
    void OnRButtonUp(int x, int y);
    // The hover timer fired; inside: the pointer is over the client area.
    void OnTimer(bool inside);
    // True when the key was handled.
    bool OnKeyDown(EGradientKey key, bool ctrl);

    // The strip's picture at the client rectangle's size; dark and light are the frame colours
    // of the markers (COLORREF).
    void DrawItem(CDib* target, bool focused, COLORREF dark, COLORREF light) const;

private:
    void Rebuild(bool redraw);
    void Notify();
    void Redraw();
    // The position a click or drag at x means: hundredths unless ctrl.
    double PointerPosition(int x, bool ctrl) const;

    CGradientBarHost* m_host;
    RECT m_client { 0, 0, 0, 0 };
    bool m_customFrame = false;
    COLORREF m_frameDark = 0;
    COLORREF m_frameLight = 0;
    std::vector<SGradientStop> m_stops;
    std::array<uint32_t, kGradientTableSize> m_table {};
    int m_selected = 0;
    int m_hover = -1;
    bool m_dragging = false;
    int m_markerSize = kGradientMarkerSize;
    uint32_t m_removedColor = 0;
    bool m_stopRemoved = false;
};

// The text form of a gradient: "<GRADIENT_0,count,RRGGBB,pos*100,...,a,b,c,d,e>", the
// optional values written only where they are in range.
std::string FormatGradientText(const std::vector<SGradientStop>& stops, double a, double b, double c, double d, int e);
bool IsGradientText(const std::string& text);
// Fails for text that is not a gradient's; the stops are those the text holds (opaque).
bool ParseGradientText(const std::string& text, std::vector<SGradientStop>* stops, double* a, double* b, double* c,
    double* d, int* e);
