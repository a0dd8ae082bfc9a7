#pragma once

#include "ui/ResizableDialog.h"

#include <vector>

namespace qn::test {

// A dialog that records every command its controls send or post to it.
class RecordingDialog : public CResizableDialog
{
public:
    void OnCommand(int id) override { commands.push_back(id); }
    std::vector<int> commands;
};

} // namespace qn::test
