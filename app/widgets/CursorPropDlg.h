#pragma once

#include "effects/widgets/EffectDlg.h"

#include <QString>
#include <string>

class CButtonST;
class CTranspStatic;
class QPlainTextEdit;

// The animated cursor's title and author, with its frame count and duration shown for
// reference. The caller fills the four texts, runs the dialog and reads the title and
// author back after OK; Cancel leaves them as the caller set them.
class CCursorPropDlg : public CEffectDlg
{
    Q_OBJECT

public:
    static constexpr int kIdTitleEdit = 1088;
    static constexpr int kIdArtistEdit = 1089;
    static constexpr int kIdFrames = 1090;
    static constexpr int kIdDuration = 1091;
    static constexpr int kIdTitleLabel = 1077;
    static constexpr int kIdCreditsLabel = 1084;

    explicit CCursorPropDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    std::string m_strFrames;
    std::string m_strTitle;
    std::string m_strArtist;
    std::string m_strDuration;

    QPlainTextEdit* TitleEdit() const { return m_editTitle; }
    QPlainTextEdit* ArtistEdit() const { return m_editArtist; }
    CTranspStatic* FramesStatic() const { return m_stFrames; }
    CTranspStatic* DurationStatic() const { return m_stDuration; }

private:
    CButtonST* m_btnApply = nullptr;
    CButtonST* m_btnCancel = nullptr;
    CTranspStatic* m_stDuration = nullptr;
    QPlainTextEdit* m_editArtist = nullptr;
    QPlainTextEdit* m_editTitle = nullptr;
    CTranspStatic* m_stCredits = nullptr;
    CTranspStatic* m_stTitle = nullptr;
    CTranspStatic* m_stFrames = nullptr;
    // The title and author as the edit fields showed them at first.
    QString m_shownTitle;
    QString m_shownArtist;
};
