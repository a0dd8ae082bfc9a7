#include "ui/DialogUnits.h"

#include "ui/WindowDpi.h"

namespace qn::ui {

int DluToPixelsX(int units)
{
    return MulDivRound(units, kDialogBaseUnitX, 4);
}
int DluToPixelsY(int units)
{
    return MulDivRound(units, kDialogBaseUnitY, 8);
}

QRect DluRect(int x, int y, int width, int height)
{
    int left = DluToPixelsX(x);
    int top = DluToPixelsY(y);
    return QRect(left, top, DluToPixelsX(x + width) - left, DluToPixelsY(y + height) - top);
}

} // namespace qn::ui
