#pragma once

// The options dialog: the interface colours (a scheme or seven colours of the user's), the fill
// and rings of button faces, their fading and the line pattern of window backgrounds. Every
// choice shows at once on every window; OK stores the values, Cancel puts back those the
// dialog found when it opened.

#include "ui/ButtonStyle.h"
#include "ui/ToolDlg.h"

#include <array>
#include <functional>

class CButtonST;
class CIconSlider;
class QListWidget;

// The seven interface colours.
struct SOptionColors
{
    COLORREF controls = 0;
    COLORREF onControls = 0;
    COLORREF toolbar = 0;
    COLORREF onToolbar = 0;
    COLORREF top = 0;
    COLORREF bottom = 0;
    COLORREF middle = 0;
    friend bool operator==(const SOptionColors&, const SOptionColors&) = default;
};

// The user's own colours, in the order of their settings: controls, on controls, top, bottom,
// toolbar, on toolbar, middle.
using SUserColors = std::array<COLORREF, 7>;

// Everything the dialog changes, as it stands in the settings and the painters' globals.
struct SOptionsValues
{
    SOptionColors colors;
    SUserColors user {};
    int fade = 1;
    int background = 5;
    SButtonStyle style;
    int lines = 0; // the line contrast of window backgrounds
    friend bool operator==(const SOptionsValues&, const SOptionsValues&) = default;
};

// The predefined schemes; the list adds "User defined" after them.
constexpr int kColorSchemeCount = 7;
// Scheme index with face as the system's button face colour.
SOptionColors ResolveColorScheme(int index, COLORREF face);
SOptionColors UserSchemeColors(const SUserColors& user);

// The values as stored now (each absent value at the main window's start default).
SOptionsValues ReadOptionsValues();
void WriteOptionsValues(const SOptionsValues& values);

class COptionsDlg : public CToolDlg
{
    Q_OBJECT

public:
    static constexpr int kIdSchemeList = 1162;
    static constexpr int kIdBackgroundList = 1157;
    static constexpr int kIdBorderList = 1158;
    static constexpr int kIdLineSlider = 1168;
    static constexpr int kIdFadeButton = 7;
    // The user colour buttons in user-colour order (0..6).
    static constexpr std::array<int, 7> kUserColorIds { 3, 4, 5, 6, 8, 9, 10 };

    // apply: shows values on the program's windows at once (colours, globals, refresh).
    COptionsDlg(std::function<void(const SOptionsValues&)> apply, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;
    void OnCancel() override;

    void OnSchemeChange();
    void OnBackgroundChange();
    void OnBorderChange();
    void OnFadeBackground();
    // The colour popup's answer for user colour n (kNoColour: dismissed).
    void SetUserColor(int n, COLORREF colour);

    const SOptionsValues& Values() const { return m_values; }
    QListWidget* SchemeList() const { return m_schemes; }
    QListWidget* BackgroundList() const { return m_backgrounds; }
    QListWidget* BorderList() const { return m_borders; }

private:
    void PickUserColor(int n);
    void ApplyColors();

    std::function<void(const SOptionsValues&)> m_apply;
    SOptionsValues m_values;
    SOptionsValues m_opened;
    QListWidget* m_schemes = nullptr;
    QListWidget* m_backgrounds = nullptr;
    QListWidget* m_borders = nullptr;
    CIconSlider* m_lines = nullptr;
    std::array<CButtonST*, 7> m_userButtons {};
};
