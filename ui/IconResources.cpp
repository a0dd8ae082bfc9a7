/*
 * Keeps process-wide registries of icons, cursors and picture bytes keyed by resource number.
 * Icons and cursors go through a lazy store that holds either a finished value or a maker run on
 * first look-up; an unregistered icon falls back, for a few framework ids, to the application
 * style's standard icons. Pictures are raw bytes keyed by type and number.
 */
#include "ui/IconResources.h"

#include <QApplication>
#include <QStyle>
#include <map>
#include <optional>

namespace qn::ui {

namespace {

// Resources by id, each given made or as a maker that runs the first time it is asked for.
template <typename T> class CLazyResources
{
public:
    void Set(unsigned id, const T& resource)
    {
        // Setting one form drops the other for the same id, so a later Find never runs an old
        // maker over a value given directly.
        m_makers.erase(id);
        m_made[id] = resource;
    }
    void Set(unsigned id, std::function<T()> make)
    {
        m_made.erase(id);
        m_makers[id] = std::move(make);
    }
    std::optional<T> Find(unsigned id)
    {
        if (auto deferred = m_makers.find(id); deferred != m_makers.end()) {
            // The maker is moved out and erased before it runs, so it runs at most once and its
            // result is then served from m_made.
            std::function<T()> make = std::move(deferred->second);
            m_makers.erase(deferred);
            m_made[id] = make();
        }
        auto it = m_made.find(id);
        return it != m_made.end() ? std::optional<T>(it->second) : std::nullopt;
    }

private:
    std::map<unsigned, T> m_made;
    std::map<unsigned, std::function<T()>> m_makers;
};

CLazyResources<QIcon>& Icons()
{
    // A function-local static, built on its first call, so it exists whenever registration or
    // look-up first happens.
    static CLazyResources<QIcon> icons;
    return icons;
}

CLazyResources<QCursor>& Cursors()
{
    static CLazyResources<QCursor> cursors;
    return cursors;
}

} // namespace

QIcon LoadIconResource(unsigned id)
{
    // A registered icon wins over the style default for the same id.
    if (std::optional<QIcon> icon = Icons().Find(id))
        return *icon;
    QStyle* style = QApplication::style();
    // With no style every unregistered id gives a null icon, as does any id not listed below.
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
    case kIconHelpCaptionButton:
        return style->standardIcon(QStyle::SP_DialogHelpButton);
    default:
        return {};
    }
}

void RegisterIconResource(unsigned id, const QIcon& icon)
{
    Icons().Set(id, icon);
}

void RegisterIconResource(unsigned id, std::function<QIcon()> make)
{
    Icons().Set(id, std::move(make));
}

QCursor LoadCursorResource(unsigned id)
{
    // An id never registered yields the cross cursor rather than nothing; FindCursorResource lets
    // callers tell the two apart.
    return FindCursorResource(id).value_or(QCursor(Qt::CrossCursor));
}

std::optional<QCursor> FindCursorResource(unsigned id)
{
    return Cursors().Find(id);
}

void RegisterCursorResource(unsigned id, const QCursor& cursor)
{
    Cursors().Set(id, cursor);
}

void RegisterCursorResource(unsigned id, std::function<QCursor()> make)
{
    Cursors().Set(id, std::move(make));
}

namespace {

std::map<std::pair<std::string, unsigned>, QByteArray>& Pictures()
{
    static std::map<std::pair<std::string, unsigned>, QByteArray> pictures;
    return pictures;
}

} // namespace

void RegisterPictureResource(const std::string& type, unsigned id, QByteArray bytes)
{
    // Registering the same type and number again replaces the bytes.
    Pictures()[{ type, id }] = std::move(bytes);
}

std::optional<QByteArray> FindPictureResource(const std::string& type, unsigned id)
{
    const auto found = Pictures().find({ type, id });
    return found == Pictures().end() ? std::nullopt : std::optional<QByteArray>(found->second);
}

} // namespace qn::ui
