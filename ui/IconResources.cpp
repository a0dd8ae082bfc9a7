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

std::map<unsigned, std::function<QIcon()>>& Deferred()
{
    static std::map<unsigned, std::function<QIcon()>> makers;
    return makers;
}

std::map<unsigned, QCursor>& Cursors()
{
    static std::map<unsigned, QCursor> cursors;
    return cursors;
}

std::map<unsigned, std::function<QCursor()>>& DeferredCursors()
{
    static std::map<unsigned, std::function<QCursor()>> makers;
    return makers;
}

} // namespace

QIcon LoadIconResource(unsigned id)
{
    auto it = Registered().find(id);
    if (it != Registered().end())
        return it->second;
    if (auto deferred = Deferred().find(id); deferred != Deferred().end()) {
        QIcon icon = deferred->second();
        Deferred().erase(deferred);
        return Registered()[id] = icon;
    }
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
    case kIconReset:
        return style->standardIcon(QStyle::SP_BrowserReload);
    case kIconSwitchOn:
        return style->standardIcon(QStyle::SP_DialogYesButton);
    case kIconSwitchOff:
        return style->standardIcon(QStyle::SP_DialogNoButton);
    case kIconHelpButton:
        return style->standardIcon(QStyle::SP_DialogHelpButton);
    default:
        return {};
    }
}

void RegisterIconResource(unsigned id, const QIcon& icon)
{
    Deferred().erase(id);
    Registered()[id] = icon;
}

QCursor LoadCursorResource(unsigned id)
{
    if (auto deferred = DeferredCursors().find(id); deferred != DeferredCursors().end()) {
        std::function<QCursor()> make = std::move(deferred->second);
        DeferredCursors().erase(deferred);
        Cursors()[id] = make();
    }
    auto it = Cursors().find(id);
    return it != Cursors().end() ? it->second : QCursor(Qt::CrossCursor);
}

void RegisterCursorResource(unsigned id, const QCursor& cursor)
{
    DeferredCursors().erase(id);
    Cursors()[id] = cursor;
}

void RegisterCursorResource(unsigned id, std::function<QCursor()> make)
{
    Cursors().erase(id);
    DeferredCursors()[id] = std::move(make);
}

void RegisterIconResource(unsigned id, std::function<QIcon()> make)
{
    Registered().erase(id);
    Deferred()[id] = std::move(make);
}

} // namespace qn::ui
