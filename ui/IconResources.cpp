#include "ui/IconResources.h"

#include <QApplication>
#include <QStyle>
#include <map>

namespace qn::ui {

namespace {

std::map<unsigned, QIcon>& Registered()
{
    static std::map<unsigned, QIcon> icons;
    return icons;
}

} // namespace

QIcon LoadIconResource(unsigned id)
{
    auto it = Registered().find(id);
    if (it != Registered().end())
        return it->second;
    QStyle* style = QApplication::style();
    if (!style)
        return {};
    switch (id) {
    case kIconButtonOk:
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    case kIconButtonCancel:
        return style->standardIcon(QStyle::SP_DialogCancelButton);
    case kIconButtonNo:
        return style->standardIcon(QStyle::SP_DialogNoButton);
    case kIconCaptionClose:
        return style->standardIcon(QStyle::SP_TitleBarCloseButton);
    default:
        return {};
    }
}

void RegisterIconResource(unsigned id, const QIcon& icon)
{
    Registered()[id] = icon;
}

} // namespace qn::ui
