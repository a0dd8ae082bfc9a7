#pragma once

// The effects panel: a small snapping tool window with a button for each of the
// most used effects and transforms and an "Other" drop-down for the rest. Every
// button only hands its command to the main window's effect dispatch.

#include "ui/ToolDlg.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CButtonST;
class QMenu;

class CEffectsTools : public CToolDlg
{
    Q_OBJECT

public:
    static constexpr int kIdBrightnessContrast = 1066;
    static constexpr int kIdBlur = 140;
    static constexpr int kIdFlipHorizontal = 1069;
    static constexpr int kIdFlipVertical = 1070;
    static constexpr int kIdRotateClockwise = 1072;
    static constexpr int kIdRotateCounterClockwise = 1071;
    static constexpr int kIdOther = 1160;
    // In the layout, never shown.
    static constexpr int kIdHiddenEffect1 = 1067;
    static constexpr int kIdHiddenEffect2 = 141;
    static constexpr int kIdHiddenEffect3 = 1075;
    static constexpr int kIdHiddenEffect4 = 1068;

    // run: the main window's dispatch. other: the "Other" drop-down's items in order,
    // command and text (0 for a separator).
    CEffectsTools(QWidget* parent, std::function<void(int command)> run,
        const std::vector<std::pair<int, std::string>>& other);
    ~CEffectsTools() override;

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void RefreshInterface() override;

    QMenu* OtherMenu() const { return m_otherMenu; }

private:
    std::function<void(int)> m_run;
    QMenu* m_otherMenu = nullptr;
};
