#include "ui/WindowSnap.h"

#include <cstdlib>

namespace qn::ui {

namespace {

// An axis's best offset before any edge is found; a found one, always within kSnapDistance,
// lies far below kSnapTaken.
constexpr int kNoSnap = 10000;
constexpr int kSnapTaken = 5000;

// The low and high edge of a rectangle along one axis: left and right, or top and bottom.
struct SSpan
{
    int low;
    int high;
};

struct SAxisSnap
{
    int best = kNoSnap;
    bool lowMoves = false;
    bool highMoves = false;
    // The dock codes of meeting the main window with the high edge and with the low edge.
    int highDock = 0;
    int lowDock = 0;
};

// The four tests of one axis, in their order: the high edge to the other window's low edge,
// then to its high edge; the low edge to its high edge, then to its low edge. Meeting edges
// need the windows to overlap across the axis; lined-up edges allow a gap of kSnapDistance
// across it. A meeting with the main window records its dock code whether or not that edge
// moves.
void SnapAxis(SSpan n, SSpan o, SSpan nAcross, SSpan oAcross, bool main, SAxisSnap& axis, int& dock)
{
    auto near = [](int d) { return std::abs(d) < kSnapDistance; };
    auto take = [&axis](int d, bool moves) {
        if (d < axis.best && moves)
            axis.best = d;
    };
    bool overlaps = nAcross.low <= oAcross.high && nAcross.high >= oAcross.low;
    bool inReach = nAcross.high >= oAcross.low - kSnapDistance && nAcross.low <= oAcross.high + kSnapDistance;
    auto meet = [&](int d, int dockCode, bool moves) {
        if (near(d) && overlaps && d < axis.best) {
            if (main)
                dock = dockCode;
            take(d, moves);
        }
    };
    auto lineUp = [&](int d, bool moves) {
        if (near(d) && inReach)
            take(d, moves);
    };
    meet(o.low - n.high, axis.highDock, axis.highMoves);
    lineUp(o.high - n.high, axis.highMoves);
    meet(o.high - n.low, axis.lowDock, axis.lowMoves);
    lineUp(o.low - n.low, axis.lowMoves);
}

} // namespace

SSnap SnapToWindows(const RECT& n, POINT delta, int edges, std::span<const SSnapTarget> others)
{
    SSnap snap { delta };
    SAxisSnap x { kNoSnap, (edges & EdgeLeft) != 0, (edges & EdgeRight) != 0, kSnapLeft, kSnapRight };
    SAxisSnap y { kNoSnap, (edges & EdgeTop) != 0, (edges & EdgeBottom) != 0, kSnapAbove, kSnapBelow };
    for (const SSnapTarget& other : others) {
        const RECT& o = other.rect;
        SnapAxis({ n.left, n.right }, { o.left, o.right }, { n.top, n.bottom }, { o.top, o.bottom },
            other.main, x, snap.snapPosition);
        SnapAxis({ n.top, n.bottom }, { o.top, o.bottom }, { n.left, n.right }, { o.left, o.right },
            other.main, y, snap.snapPosition);
    }
    if (x.best <= kSnapTaken)
        snap.delta.x += x.best;
    if (y.best <= kSnapTaken)
        snap.delta.y += y.best;
    return snap;
}

} // namespace qn::ui
