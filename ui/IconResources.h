#pragma once

#include <QIcon>

// Icons by their resource number. The program registers its own pictures at start; the few the
// framework's windows use have plain defaults.
namespace qn::ui {

constexpr unsigned kIconButtonOk = 184; // OK and Yes buttons
constexpr unsigned kIconButtonCancel = 185;
constexpr unsigned kIconButtonNo = 186;
constexpr unsigned kIconCaptionClose = 198;

QIcon LoadIconResource(unsigned id);
void RegisterIconResource(unsigned id, const QIcon& icon);

} // namespace qn::ui
