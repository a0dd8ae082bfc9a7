#pragma once

#include <cstdint>

class QPixmap;
class QWidget;

// A packed DPI: horizontal DPI in the low 16 bits, vertical in the high 16 bits; 0 = not known.
using PackedDpi = uint32_t;
constexpr PackedDpi PackDpi(unsigned x, unsigned y)
{
    return (x & 0xFFFFu) | ((y & 0xFFFFu) << 16);
}
constexpr unsigned PackedDpiX(PackedDpi dpi)
{
    return dpi & 0xFFFFu;
}
constexpr unsigned PackedDpiY(PackedDpi dpi)
{
    return dpi >> 16;
}

constexpr unsigned kDesignDpi = 96; // sizes are designed at this DPI

// value * numerator / denominator rounded to the nearest integer, halves away from zero;
// the value unchanged when the denominator is 0.
int MulDivRound(int value, int numerator, int denominator);

// The DPI of one window, read from Qt's logical DPI of the screen the window is on. Qt already
// maps device pixels to logical ones, so this is what sizes designed at 96 DPI scale by.
class CWindowDpi
{
public:
    // window null = the active window.
    explicit CWindowDpi(const QWidget* window = nullptr)
        : m_window(window)
    {
    }

    void Update();

    // Qt fixes its scaling for the whole process before the first window exists, so there is
    // no per-thread awareness to switch: like a system without that function, this answers
    // null and changes nothing.
    static void* SetThreadAwareness(void* context);
    // The icon resource iconId at cx x cy, scaled down from its best larger image. 0, or
    // kInvalidArg without a place for the icon, or kResourceMissing (and a null icon) when the
    // program has no such icon; callers use the icon and may ignore the result.
    static constexpr long kInvalidArg = static_cast<long>(0x80070057);
    static constexpr long kResourceMissing = static_cast<long>(0x80070716);
    long LoadScaledIcon(unsigned iconId, int cx, int cy, QPixmap* icon);

    bool m_systemDpiRead = false;
    unsigned m_systemDpiX = kDesignDpi;
    unsigned m_systemDpiY = kDesignDpi;
    unsigned m_dpiX = kDesignDpi;
    unsigned m_dpiY = kDesignDpi;
    const QWidget* m_window = nullptr;

    PackedDpi Packed() const { return PackDpi(m_dpiX, m_dpiY); }
};

// The packed DPI of a window (Update already run).
PackedDpi WindowPackedDpi(const QWidget* window);

// The visual-style theme of a control. Styled drawing is never available here, so every theme
// is null and every themed control takes its plain drawing path: painting stays the same on
// every desktop.
class CThemeHandle
{
public:
    using HTHEME = void*;
    static constexpr long kFail = static_cast<long>(0x80004005);
    static constexpr uint32_t kSysColorFallback = 0x00FFFFFF;

    CThemeHandle() = default;
    explicit CThemeHandle(HTHEME theme)
        : m_theme(theme)
    {
    }
    CThemeHandle(const QWidget* window, const wchar_t* classList) { Open(window, classList); }
    ~CThemeHandle() { Close(); }
    CThemeHandle(const CThemeHandle&) = delete;
    CThemeHandle& operator=(const CThemeHandle&) = delete;

    bool Open(const QWidget* window, const wchar_t* classList);
    void Close();
    void Attach(HTHEME theme);
    HTHEME Detach();
    bool IsNull() const { return m_theme == nullptr; }
    HTHEME GetHandle() const { return m_theme; }

    long DrawThemeBackground(int part, int state) const;
    long GetThemePartSize(int part, int state, int* cx, int* cy) const;
    long GetThemeBackgroundContentRect(int part, int state) const;
    bool IsThemeBackgroundPartiallyTransparent(int part, int state) const;
    uint32_t GetThemeSysColor(int colorId) const;

private:
    HTHEME m_theme = nullptr;
};

bool IsAppThemed();
long DrawThemeParentBackground(const QWidget* window);
