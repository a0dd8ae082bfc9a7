#pragma once

#include <QByteArray>
#include <QCursor>
#include <QIcon>
#include <functional>
#include <optional>
#include <string>

// Icons by their resource number. The program registers its own pictures at start; the few the
// framework's windows use have plain defaults.
namespace qn::ui {

constexpr unsigned kIconButtonOk = 184; // OK and Yes buttons
constexpr unsigned kIconButtonCancel = 185;
constexpr unsigned kIconButtonNo = 186;
constexpr unsigned kIconCaptionClose = 198;
constexpr unsigned kCursorColourPicker = 134; // a colour button's screen pick
// The dialogs' reset button, on/off switches and help button.
constexpr unsigned kIconReset = 187;
constexpr unsigned kIconSwitchOn = 188;
constexpr unsigned kIconSwitchOff = 189;
constexpr unsigned kIconHelpButton = 332;
// The Help button with a caption of the resizable dialogs (the search and import windows).
constexpr unsigned kIconHelpCaptionButton = 333;

QIcon LoadIconResource(unsigned id);
void RegisterIconResource(unsigned id, const QIcon& icon);
// An icon made by make when it is first loaded: for icons whose look-up costs time at start.
void RegisterIconResource(unsigned id, std::function<QIcon()> make);

// Cursors likewise; one not registered is the cross.
QCursor LoadCursorResource(unsigned id);
void RegisterCursorResource(unsigned id, const QCursor& cursor);
// A cursor made by make when it is first loaded.
void RegisterCursorResource(unsigned id, std::function<QCursor()> make);
// The cursor registered under id; none when there is none.
std::optional<QCursor> FindCursorResource(unsigned id);

// Pictures by type ("LOGO", "BITMAP") and number, as the bytes of a picture file.
void RegisterPictureResource(const std::string& type, unsigned id, QByteArray bytes);
std::optional<QByteArray> FindPictureResource(const std::string& type, unsigned id);

} // namespace qn::ui
