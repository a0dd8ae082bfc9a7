/*
 * Reads DPI from Qt's screens for CWindowDpi and scales values with MulDivRound. Update reads the
 * primary screen once as the system DPI, then reads the screen of its window or of the active
 * window; LoadScaledIcon and WindowPackedDpi run it first. CThemeHandle only holds a handle it is
 * given, and its drawing and query calls answer failure or fallback values, so callers take their
 * plain paths.
 */
#include "ui/WindowDpi.h"

#include "ui/IconResources.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <cstdint>

int MulDivRound(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return value;
    // The product is taken in 64 bits so that value * numerator cannot overflow. Rounding works on
    // magnitudes: for (-3, 1, 2) the product is -3, the magnitude is (3 + 1) / 2 = 2, and the
    // result is -2.
    int64_t product = static_cast<int64_t>(value) * numerator;
    int64_t half = std::abs(static_cast<int64_t>(denominator)) / 2;
    bool negative = (product < 0) != (denominator < 0);
    int64_t magnitude = (std::abs(product) + half) / std::abs(static_cast<int64_t>(denominator));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

namespace {

unsigned RoundDpi(qreal dpi)
{
    return dpi > 0 ? static_cast<unsigned>(std::lround(dpi)) : 0;
}

} // namespace

void CWindowDpi::Update()
{
    if (!m_systemDpiRead) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            m_systemDpiX = m_dpiX = RoundDpi(screen->logicalDotsPerInchX());
            m_systemDpiY = m_dpiY = RoundDpi(screen->logicalDotsPerInchY());
        }
        // This flag is set even without a primary screen, so the system DPI then stays at 96 and
        // is never read again.
        m_systemDpiRead = true;
    }
    const QWidget* window = m_window ? m_window : QApplication::activeWindow();
    // Without any window the per-window DPI keeps its earlier values, which after a first call are
    // the primary screen's.
    if (!window)
        return;
    if (QScreen* screen = window->screen()) {
        m_dpiX = RoundDpi(screen->logicalDotsPerInchX());
        m_dpiY = RoundDpi(screen->logicalDotsPerInchY());
    }
}

void* CWindowDpi::SetThreadAwareness(void*)
{
    CWindowDpi dpi;
    dpi.Update();
    return nullptr;
}

long CWindowDpi::LoadScaledIcon(unsigned iconId, int cx, int cy, QPixmap* icon)
{
    Update();
    if (!icon)
        return kInvalidArg;
    const QIcon found = qn::ui::LoadIconResource(iconId);
    if (found.isNull()) {
        *icon = QPixmap();
        return kResourceMissing;
    }
    *icon = found.pixmap(QSize(cx, cy));
    return 0;
}

PackedDpi WindowPackedDpi(const QWidget* window)
{
    CWindowDpi dpi(window);
    dpi.Update();
    return dpi.Packed();
}

bool CThemeHandle::Open(const QWidget*, const wchar_t*)
{
    // Open only drops any held handle and reports failure, so the handle stays null.
    Close();
    return false;
}

void CThemeHandle::Close()
{
    m_theme = nullptr;
}

void CThemeHandle::Attach(HTHEME theme)
{
    Close();
    m_theme = theme;
}

CThemeHandle::HTHEME CThemeHandle::Detach()
{
    HTHEME theme = m_theme;
    m_theme = nullptr;
    return theme;
}

long CThemeHandle::DrawThemeBackground(int, int) const
{
    return kFail;
}

long CThemeHandle::GetThemePartSize(int, int, int*, int*) const
{
    return kFail;
}

long CThemeHandle::GetThemeBackgroundContentRect(int, int) const
{
    return kFail;
}

bool CThemeHandle::IsThemeBackgroundPartiallyTransparent(int, int) const
{
    return false;
}

uint32_t CThemeHandle::GetThemeSysColor(int) const
{
    return kSysColorFallback;
}

bool IsAppThemed()
{
    return false;
}

long DrawThemeParentBackground(const QWidget*)
{
    return CThemeHandle::kFail;
}
