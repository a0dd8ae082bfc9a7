#pragma once

// The custom image size: a box and a slider for each side. The caller presets
// the width and height, runs the dialog and reads them back after OK, always
// within the sliders' range. Nothing is stored but the window's position.

#include "effects/ImageSize.h"
#include "effects/widgets/EffectDlg.h"

#include <optional>
#include <string>

class CEditEx;

class CSetSizeDlg : public CEffectDlg
{
    Q_OBJECT

public:
    static constexpr int kIdWidthEdit = 1170;
    static constexpr int kIdHeightEdit = 1171;
    static constexpr int kIdWidthLabel = 1036;
    static constexpr int kIdHeightLabel = 1037;
    static constexpr int kIdWidth = 1053;
    static constexpr int kIdHeight = 1050;

    explicit CSetSizeDlg(QWidget* parent);

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;

    CEditEx* WidthEdit() const { return m_widthEdit; }
    CEditEx* HeightEdit() const { return m_heightEdit; }
    CIconSlider* WidthSlider() const { return m_widthSlider; }
    CIconSlider* HeightSlider() const { return m_heightSlider; }

    // Preset by the caller; after OK, the chosen size.
    int m_nWidth = 0;
    int m_nHeight = 0;
    // Set by the caller before the dialog runs: the caption text (empty: the dialog's own),
    // the sliders' ranges and the labels' texts (a language file's texts take their place).
    std::string m_strCaption;
    int m_nMaxWidth = CImageSizeValues::kMaxSide;
    int m_nMaxHeight = CImageSizeValues::kMaxSide;
    int m_nMinWidth = CImageSizeValues::kMinSide;
    int m_nMinHeight = CImageSizeValues::kMinSide;
    std::string m_strHeightLabel = "Height";
    std::string m_strWidthLabel = "Width";

private:
    // A side's box and slider show its values; each side changes alone.
    void ShowWidth();
    void ShowHeight();

    std::optional<CImageSizeValues> m_values;
    CEditEx* m_widthEdit = nullptr;
    CEditEx* m_heightEdit = nullptr;
    CIconSlider* m_widthSlider = nullptr;
    CIconSlider* m_heightSlider = nullptr;
};
