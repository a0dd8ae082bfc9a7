/*
 * Models the fill panel's gradient strip apart from any window: a sorted list of colour stops, the
 * colour table built from them, and the mouse and keyboard handlers that select, drag, insert and
 * delete stops. Each edit ends in Rebuild, which refills the table and can redraw through the
 * host, while Notify passes user changes on to the host. DrawItem renders the strip and markers
 * into a CDib using GetStopX, the same geometry the hit tests use. The file also writes and parses
 * the gradient's text form.
 */
#include "canvas/ColorGradientBarST.h"

#include "image/ColorValue.h"
#include "image/Dib.h"
#include "support/StringEx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Opaque black at the left end and opaque white at the right end.
constexpr uint32_t kDefaultFirstStop = 0xFF000000;
constexpr uint32_t kDefaultLastStop = 0xFFFFFFFF;

// The table entry where a stop begins.
int TableIndex(double position)
{
    // The position is scaled by the table size: 0.5 gives 256, and 1.0 gives 512, one past the
    // last entry, so a stop at 1 fills nothing after itself.
    return std::clamp(int(unsigned(position * kGradientTableSize)), 0, kGradientTableSize);
}

// Each byte, alpha included, is mixed linearly and rounded: 0x00 and 0xFF at t 0.5 give 127.5 +
// 0.5, which truncates to 128 (0x80).
uint32_t Mix(uint32_t c0, uint32_t c1, double t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double a = double((c0 >> shift) & 0xFF);
        const double b = double((c1 >> shift) & 0xFF);
        const unsigned v = std::min(unsigned(a * (1 - t) + b * t + 0.5), 255u);
        out |= uint32_t(v) << shift;
    }
    return out;
}

double RoundHalfAway(double v)
{
    // std::round rounds halves away from zero, so 0.5 becomes 1 and -0.5 becomes -1.
    return std::round(v);
}

double Hundredths(double pos)
{
    // For example, 0.456 becomes 45.6, then 46, then 0.46.
    return RoundHalfAway(pos * 100) / 100;
}

// A 3D rectangle one pixel wide: first colour top and left, second bottom and right.
void Draw3dRect(CDib* target, int left, int top, int width, int height, uint32_t topLeft, uint32_t bottomRight)
{
    if (width <= 0 || height <= 0)
        return;
    // FillRectSolid takes inclusive edges.
    const int right = left + width - 1;
    const int bottom = top + height - 1;
    target->FillRectSolid(left, top, right - 1, top, topLeft);
    target->FillRectSolid(left, top, left, bottom - 1, topLeft);
    target->FillRectSolid(right, top, right, bottom, bottomRight);
    target->FillRectSolid(left, bottom, right, bottom, bottomRight);
}

uint32_t Opaque(COLORREF color)
{
    // A COLORREF holds blue in its high byte, so red and blue are swapped into the 0xAARRGGBB
    // order the stops use, and alpha is forced to full.
    return 0xFF000000u | SwapRedBlue(color & 0x00FFFFFFu);
}

} // namespace

CColorGradientBarST::CColorGradientBarST(CGradientBarHost* host)
    : m_host(host)
    , m_stops { { kDefaultFirstStop, 0.0 }, { kDefaultLastStop, 1.0 } }
{
    // The table is built at once without redrawing, so GetColorAt gives the default gradient
    // before any host exists.
    Rebuild(false);
}

void CColorGradientBarST::Notify()
{
    if (m_host)
        m_host->Notify();
}

void CColorGradientBarST::Redraw()
{
    if (m_host)
        m_host->Redraw();
}

void CColorGradientBarST::Rebuild(bool redraw)
{
    const int n = int(m_stops.size());
    if (n == 0) {
        // An empty strip paints white, and so does what reads its table.
        m_table.fill(0xFFFFFFFF);
    } else {
        // Entries before the first stop take its colour, entries between stops are mixed, and
        // entries from the last stop to the end take its colour. With stops at 0 and 1, a is 0 and
        // b is 512, so entry 256 gets t 0.5.
        const int first = TableIndex(m_stops.front().position);
        std::fill(m_table.begin(), m_table.begin() + first, m_stops.front().color);
        for (int k = 0; k + 1 < n; ++k) {
            const int a = TableIndex(m_stops[k].position);
            const int b = TableIndex(m_stops[k + 1].position);
            // Two stops at the same position give a equal to b, so the loop is empty and never
            // divides by zero.
            for (int j = a; j < b; ++j)
                m_table[size_t(j)] = Mix(m_stops[k].color, m_stops[k + 1].color, double(j - a) / double(b - a));
        }
        const int last = TableIndex(m_stops.back().position);
        std::fill(m_table.begin() + last, m_table.end(), m_stops.back().color);
    }
    if (redraw)
        Redraw();
}

void CColorGradientBarST::InsertStop(double pos, uint32_t color, bool notify)
{
    pos = std::clamp(pos, 0.0, 1.0);
    // The new stop goes before the first stop with a greater position, after any equal ones, so
    // the list stays sorted; the new stop becomes the selected one.
    const auto at = std::find_if(m_stops.begin(), m_stops.end(), [pos](const SGradientStop& s) { return s.position > pos; });
    m_selected = int(at - m_stops.begin());
    m_stops.insert(at, SGradientStop { color, pos });
    Rebuild(true);
    if (notify)
        Notify();
}

void CColorGradientBarST::DeleteSelectedStop()
{
    // At least two stops are always kept.
    if (!HasSelectedStop() || m_stops.size() <= 2)
        return;
    m_stops.erase(m_stops.begin() + m_selected);
    m_selected = -1;
    Rebuild(true);
    Notify();
}

void CColorGradientBarST::SetSelectedStopColor(uint32_t color)
{
    if (!HasSelectedStop())
        return;
    m_stops[size_t(m_selected)].color = color;
    Rebuild(true);
}

void CColorGradientBarST::SetSelectedStopPosition(double pos)
{
    if (!HasSelectedStop())
        return;
    m_stops[size_t(m_selected)].position = std::clamp(pos, 0.0, 1.0);
    // The moved stop is swapped toward its place to keep the list sorted, and the selection
    // follows it. Stops at 0, 0.3, 0.6 and 1 with index 1 moved to 0.8 end with it at index 2.
    while (m_selected > 0 && m_stops[size_t(m_selected - 1)].position > m_stops[size_t(m_selected)].position) {
        std::swap(m_stops[size_t(m_selected - 1)], m_stops[size_t(m_selected)]);
        --m_selected;
    }
    while (m_selected + 1 < int(m_stops.size())
        && m_stops[size_t(m_selected + 1)].position < m_stops[size_t(m_selected)].position) {
        std::swap(m_stops[size_t(m_selected + 1)], m_stops[size_t(m_selected)]);
        ++m_selected;
    }
    Rebuild(true);
}

void CColorGradientBarST::SetStops(int count, const uint32_t* colors, const double* positions)
{
    // The arrays are taken as given, not sorted, and the selection goes back to the first stop; a
    // count of 0 leaves an empty list, which paints white.
    m_selected = 0;
    m_stops.clear();
    for (int i = 0; i < count; ++i)
        m_stops.push_back({ colors[i], positions[i] });
    Rebuild(true);
}

void CColorGradientBarST::SetStopsList(const std::vector<SGradientStop>& stops)
{
    // Neither redraws nor resets the selection.
    m_stops = stops;
    Rebuild(false);
}

void CColorGradientBarST::ReverseColors()
{
    // Only the colours change places; positions stay. A at 0, B at 0.3 and C at 1 become C at 0, B
    // at 0.3 and A at 1.
    const size_t n = m_stops.size();
    for (size_t i = 0; i < n / 2; ++i)
        std::swap(m_stops[i].color, m_stops[n - 1 - i].color);
    Rebuild(true);
}

uint32_t CColorGradientBarST::GetColorAt(double t) const
{
    // !(t >= 0) also catches NaN. 1.0 reads entry 511, and 0.5 reads entry 255.
    if (!(t >= 0))
        t = 0;
    t = std::min(t, 1.0);
    return m_table[size_t(t * (kGradientTableSize - 1))];
}

void CColorGradientBarST::SetBorderColors(bool custom, COLORREF dark, COLORREF light)
{
    m_customFrame = custom;
    m_frameDark = dark;
    m_frameLight = light;
}

void CColorGradientBarST::UpdateMarkerSize(int dpi)
{
    // Scales from 96 dpi with rounding: at 144 dpi, (12 * 144 + 48) / 96 is 1776 / 96, which gives
    // 18 in integer division.
    m_markerSize = (kGradientMarkerSize * dpi + 48) / 96;
}

int CColorGradientBarST::GetStopX(int index) const
{
    const int c = m_customFrame ? 1 : 0;
    // A stop at 1 puts its marker's left edge a marker width in from the right, inside the frame.
    const int span = m_client.right - m_client.left - m_markerSize - 2 * c;
    return int(span * m_stops[size_t(index)].position) + m_client.left + c;
}

int CColorGradientBarST::HitTestStop(int x) const
{
    for (int i = 0; i < int(m_stops.size()); ++i) {
        const int left = GetStopX(i);
        // The hit area is one pixel wider than the marker; on overlap the earlier stop in the list
        // wins.
        if (left <= x && x < left + m_markerSize + 1)
            return i;
    }
    return -1;
}

double CColorGradientBarST::PositionFromX(int x) const
{
    const int c = m_customFrame ? 1 : 0;
    const int width = (m_client.right - m_client.left) - 2 * c - 2 - m_markerSize;
    // A strip narrower than its marker has no positions to choose between.
    if (width <= 0)
        return 0;
    // The pointer is shifted by half a marker, the frame and 2 pixels, then scaled and rounded to
    // thousandths. With left 0, no frame, marker 12 and client width 212, the width is 198, and x
    // 107 gives 99 * 1000 / 198 = 500, that is 0.5.
    const double pos = RoundHalfAway(double(x - m_markerSize / 2 - c - m_client.left - 2) * 1000.0 / width) / 1000.0;
    return std::clamp(pos, 0.0, 1.0);
}

double CColorGradientBarST::PointerPosition(int x, bool ctrl) const
{
    const double pos = PositionFromX(x);
    return ctrl ? pos : Hundredths(pos);
}

void CColorGradientBarST::OnMouseMove(int x, int y, bool ctrl)
{
    // Without a drag, movement only tracks the hovered marker, and hovering starts the timer that
    // clears it once the pointer leaves.
    if (!m_dragging) {
        const int hover = HitTestStop(x);
        if (hover != m_hover) {
            m_hover = hover;
            Redraw();
            if (m_hover >= 0 && m_host)
                m_host->SetHoverTimer(true);
        }
        return;
    }
    const bool outside = y < m_client.top || y >= m_client.bottom;
    // Dragging off the strip vertically deletes the selected stop but keeps its colour. Coming
    // back re-adds it at 1.0, and the position call below slides it into place.
    if (outside && HasSelectedStop() && m_stops.size() > 2) {
        m_removedColor = m_stops[size_t(m_selected)].color;
        m_stopRemoved = true;
        DeleteSelectedStop();
        return;
    }
    if (!outside && m_stopRemoved) {
        m_stops.push_back({ m_removedColor, 1.0 });
        m_stopRemoved = false;
        m_selected = int(m_stops.size()) - 1;
    }
    SetSelectedStopPosition(PointerPosition(x, ctrl));
    Notify();
}

void CColorGradientBarST::OnLButtonDown(int, int)
{
    // A press only starts a drag on the hovered marker.
    if (m_hover < 0)
        return;
    m_dragging = true;
    m_selected = m_hover;
    Notify();
    Redraw();
}

void CColorGradientBarST::OnLButtonUp(int x, int, bool ctrl)
{
    // A click off every marker that ends no drag inserts a stop with the colour the gradient
    // already has there, so the look does not change.
    if (!m_dragging && HitTestStop(x) < 0) {
        const double pos = PointerPosition(x, ctrl);
        InsertStop(pos, GetColorAt(pos), true);
    }
    Redraw();
    m_dragging = false;
    m_hover = HitTestStop(x);
    m_stopRemoved = false;
}

void CColorGradientBarST::OnRButtonUp(int x, int)
{
    m_hover = HitTestStop(x);
    // A right click deletes the marker under the pointer unless only two stops remain.
    if (m_hover < 0 || m_stops.size() <= 2)
        return;
    m_selected = m_hover;
    m_hover = -1;
    DeleteSelectedStop();
}

void CColorGradientBarST::OnTimer(bool inside)
{
    // Hover is cleared only when the pointer is outside and no drag is running.
    if (m_dragging || inside)
        return;
    m_hover = -1;
    Redraw();
    if (m_host)
        m_host->SetHoverTimer(false);
}

bool CColorGradientBarST::OnKeyDown(EGradientKey key, bool ctrl)
{
    const int n = int(m_stops.size());
    switch (key) {
    case EGradientKey::Left:
    case EGradientKey::Right: {
        const int step = key == EGradientKey::Left ? -1 : 1;
        // Ctrl with an arrow nudges the selected stop by a hundredth.
        if (ctrl) {
            if (!HasSelectedStop())
                return false;
            SetSelectedStopPosition(m_stops[size_t(m_selected)].position + 0.01 * step);
            Notify();
            return true;
        }
        // At either end the key is reported unhandled.
        if ((step < 0 && m_selected == 0) || (step > 0 && m_selected == n - 1))
            return false;
        // A selection of -1 with Left lands on the first stop.
        m_selected = std::max(m_selected + step, 0);
        Notify();
        Redraw();
        return true;
    }
    case EGradientKey::Add: {
        if (n < 2)
            return true;
        // The new stop goes midway between the selected stop and the next, using the last pair
        // when the last stop is selected. For 0.2 and 0.3 that is 0.25; stops closer than about a
        // hundredth get nothing, because the rounded midpoint falls on an end.
        const int k = std::clamp(m_selected, 0, n - 2);
        const double low = m_stops[size_t(k)].position;
        const double high = m_stops[size_t(k + 1)].position;
        const double mid = Hundredths((low + high) * 0.5);
        if (mid > low && mid < high) {
            InsertStop(mid, GetColorAt(mid), true);
        }
        return true;
    }
    case EGradientKey::Delete:
        DeleteSelectedStop();
        return true;
    case EGradientKey::Other:
        break;
    }
    return false;
}

void CColorGradientBarST::DrawItem(CDib* target, bool focused, COLORREF dark, COLORREF light) const
{
    const int width = m_client.right - m_client.left;
    const int height = m_client.bottom - m_client.top;
    // The target is recreated at the client size, and nothing is drawn if that fails.
    if (width <= 0 || height <= 0 || !target->Create(width, height, true))
        return;
    // The checker shows through colours that are not fully opaque.
    target->FillChecker(5, 0xFF808080, 0xFFFFFFFF);
    RECT r { 0, 0, width, height };
    if (m_customFrame) {
        dark = m_frameDark;
        light = m_frameLight;
        Draw3dRect(target, 0, 0, width, height, Opaque(dark), Opaque(light));
        r = { 1, 1, width - 1, height - 1 };
    }
    if (m_stops.empty()) {
        target->FillRectSolid(r.left, r.top, r.right - 1, r.bottom - 1, 0xFFFFFFFF);
    } else {
        const int half = m_markerSize / 2;
        // Sampling starts half a marker in from each side, so a stop at 0 or 1 lines up with the
        // centre of its marker.
        const double from = r.left + half;
        const double span = (r.right - half) - from;
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t color = GetColorAt(span > 0 ? (x - from) / span : 0.0);
            // Fully transparent columns are skipped, leaving the checker.
            if (color >> 24)
                target->FillRect(x, r.top, x, r.bottom - 1, color);
        }
    }
    const int h = r.bottom - r.top;
    for (int i = 0; i < int(m_stops.size()); ++i) {
        const int x = GetStopX(i) - m_client.left;
        Draw3dRect(target, x, r.top, m_markerSize, h, Opaque(light), Opaque(dark));
        target->FillRectSolid(x + 1, r.top + 1, x + m_markerSize - 2, r.bottom - 2,
            0xFF000000u | (m_stops[size_t(i)].color & 0x00FFFFFFu));
        const bool hovered = i == m_hover && !m_dragging;
        const bool selected = i == m_selected && HasSelectedStop();
        if (!selected && !hovered)
            continue;
        // A selected marker looks sunken when exactly one of "hovered" and "focused" holds.
        const bool sunken = selected && (hovered != focused);
        Draw3dRect(target, x + 2, r.top + 2, m_markerSize - 4, h - 4, Opaque(sunken ? dark : light),
            Opaque(sunken ? light : dark));
    }
}

// Colours are written as RRGGBB without alpha and positions in percent. Black at 0 and white at 1
// with a 0 and b, c, d, e all -1 give "<GRADIENT_0,2,000000,0,FFFFFF,100,0>".
std::string FormatGradientText(const std::vector<SGradientStop>& stops, double a, double b, double c, double d, int e)
{
    char buffer[64];
    std::string text = "<GRADIENT_0," + std::to_string(stops.size());
    for (const SGradientStop& stop : stops) {
        std::snprintf(buffer, sizeof buffer, ",%02X%02X%02X,%g", unsigned(stop.color >> 16) & 0xFF,
            unsigned(stop.color >> 8) & 0xFF, unsigned(stop.color) & 0xFF, stop.position * 100);
        text += buffer;
    }
    auto add = [&](double v) {
        std::snprintf(buffer, sizeof buffer, ",%g", v);
        text += buffer;
    };
    if (a > -99999998)
        add(a);
    for (double v : { b, c, d })
        if (v >= 0)
            add(v);
    if (e >= 0)
        text += "," + std::to_string(e);
    return text + ">";
}

bool IsGradientText(const std::string& text)
{
    // Requires more than 10 characters, the prefix, and a '>' somewhere after the first character.
    return text.size() > 10 && text.rfind("<GRADIENT_", 0) == 0 && text.find('>', 1) != std::string::npos;
}

bool ParseGradientText(const std::string& text, std::vector<SGradientStop>* stops, double* a, double* b, double* c,
    double* d, int* e)
{
    if (!IsGradientText(text))
        return false;
    // The 10-character prefix and the last character are cut off. Field 0 is then the leading
    // number and field 1 the stop count, and stop k's colour and position are fields 2k+2 and
    // 2k+3.
    const CStringEx body(text.substr(10, text.size() - 11));
    const int fields = body.GetFieldCount(',');
    // The count is the text's word: never more stops than the text has fields for.
    const int count = std::clamp(std::atoi(body.GetField(',', 1).c_str()), 0, std::max(0, (fields - 2) / 2));
    if (stops) {
        stops->clear();
        for (int k = 0; k < count; ++k) {
            const std::string rgb = body.GetField(',', 2 * k + 2);
            const uint32_t color = uint32_t(std::strtoul(rgb.c_str(), nullptr, 16)) & 0x00FFFFFFu;
            const double pos = std::atof(body.GetField(',', 2 * k + 3).c_str()) / 100;
            stops->push_back({ 0xFF000000u | color, pos });
        }
    }
    const int next = 2 * count + 2;
    // Missing trailing fields take defaults: a 0, b 100, c 0, d 0, and e 0 below.
    auto number = [&](int index, double empty) {
        const std::string field = body.GetField(',', index);
        return field.empty() ? empty : std::atof(field.c_str());
    };
    if (a)
        *a = number(next, 0);
    if (b)
        *b = number(next + 1, 100);
    if (c)
        *c = number(next + 2, 0);
    if (d)
        *d = number(next + 3, 0);
    if (e) {
        const std::string field = body.GetField(',', next + 4);
        *e = field.empty() ? 0 : int(std::strtol(field.c_str(), nullptr, 10));
    }
    return true;
}
