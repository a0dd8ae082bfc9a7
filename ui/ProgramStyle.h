#pragma once

#include <QProxyStyle>

namespace qn::ui {

// The program's application style: the platform's own, except for the few standard icons that
// the style would read from picture files while the main window is built (the menu bar's
// overflow button): those are drawn when first shown, so starting the program loads no
// picture readers.
class CProgramStyle : public QProxyStyle
{
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
        const QWidget* widget = nullptr) const override;
};

// Makes it the application's style; call once the application exists.
void InstallProgramStyle();

} // namespace qn::ui
