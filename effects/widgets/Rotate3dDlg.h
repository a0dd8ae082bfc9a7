#pragma once

// 3D rotate and 3D shadow with live preview on the floating layer or the
// current image. A render runs only once the user pauses: each change
// restarts a short timer, and only its expiry renders.

#include "effects/Rotate3d.h"
#include "effects/widgets/EffectDlg.h"

#include <QTimer>
#include <memory>

class CColorButton;
class QComboBox;

// What the two dialogs share: the seven placement sliders, the scene and its timers.
class C3DSceneDlg : public CEffectDlg
{
    Q_OBJECT

public:
    static constexpr int kIdAngleX = 1007;
    static constexpr int kIdAngleY = 1008;
    static constexpr int kIdAngleZ = 1010;
    static constexpr int kIdPerspective = 1011;
    static constexpr int kIdZoom = 1166;
    static constexpr int kIdOffsetX = 1029;
    static constexpr int kIdOffsetY = 1031;

    // Builds the scene and draws the first picture.
    static constexpr int kTimerCreate = 777;
    static constexpr int kTimerCreateMs = 500;
    // Renders with the quad and texture as they are.
    static constexpr int kTimerRender = 666;
    static constexpr int kTimerRenderMs = 300;
    // Rebuilds quad and texture, then renders.
    static constexpr int kTimerRebuild = 667;
    static constexpr int kTimerRebuildMs = 230;

    C3DSceneDlg(QWidget* parent, CEffectTarget* target);
    ~C3DSceneDlg() override;

    void OnCommand(int id) override;
    void OnTimer(int id);
    bool TimerRunning(int id) const;

    S3DPlacement Placement() const;
    CIconSlider* Slider(int id) const;
    // Null until the first picture.
    const C3DImageScene* Scene() const { return m_scene.get(); }

protected:
    void DrawPreview() override;
    void StartTimer(int id, int ms);
    void StylePlacementSliders();
    void ShowPlacement(const S3DPlacement& placement, bool refresh);
    // Rebuilds the texture from the scene's copy.
    virtual void BuildTexture() = 0;
    virtual void Render(CPaintDib& image) = 0;
    void ShowPreview();

    std::unique_ptr<C3DImageScene> m_scene;

private:
    QTimer m_create;
    QTimer m_render;
    QTimer m_rebuild;
};

class C3DRotateDlg : public C3DSceneDlg
{
    Q_OBJECT

public:
    static constexpr int kIdXpStyle = 4;

    C3DRotateDlg(QWidget* parent, CEffectTarget* target);

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;
    // The settings in the dialog's section, or under a preset name in its subkey;
    // refresh repaints and rebuilds the preview after a pause.
    void LoadSettings(const std::string& preset, bool refresh);
    void SaveSettings(const std::string& preset) const;

protected:
    void BuildTexture() override;
    void Render(CPaintDib& image) override;
};

class C3DShadowDlg : public C3DSceneDlg
{
    Q_OBJECT

public:
    static constexpr int kIdBlur = 140;
    static constexpr int kIdTransparency = 1028;
    static constexpr int kIdPosition = 1207;
    static constexpr int kIdOutside = 1016;
    static constexpr int kIdColor = 134;
    static constexpr int kTimerBlurMs = 300;

    C3DShadowDlg(QWidget* parent, CEffectTarget* target);

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;
    void LoadSettings(const std::string& preset, bool refresh);
    void SaveSettings(const std::string& preset) const;

    S3DShadowValues Values() const;
    CButtonST* OutsideButton() const;
    QComboBox* PositionList() const { return m_position; }
    CColorButton* ColorButton() const { return m_color; }

protected:
    void BuildTexture() override;
    void Render(CPaintDib& image) override;

private:
    void Show(const S3DShadowValues& values, bool refresh);

    QComboBox* m_position = nullptr;
    CColorButton* m_color = nullptr;
};
