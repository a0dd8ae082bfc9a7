#pragma once

#include "support/Worker.h"

class QObject;

namespace qn::ui {

// Hands calls to owner's thread through its event loop, as queued calls in the order handed;
// calls still waiting when owner is destroyed never run.
qn::support::PostToOwner PostTo(QObject* owner);

} // namespace qn::ui
