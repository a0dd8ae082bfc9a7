#pragma once

// The menu port of a document without its window: the document, the strip and the
// canvas answer their commands, the window's own half does nothing.

#include "app/commands/DocumentMenuPort.h"

namespace qn::test {

class WindowlessPort : public qn::app::CDocumentMenuPort
{
public:
    using CDocumentMenuPort::CDocumentMenuPort;
    qn::app::SMenuState MenuState() const override { return {}; }
    int HistoryCount(int) const override { return 0; }
    void ActivateMainWindow() override { }
    void OnExit() override { }
    void ToggleAniPreview() override { }
    void ToggleAntiAliasing() override { }
    void ToggleTransparentMode() override { }
    void SetLockedChannels(uint32_t) override { }
    uint32_t LockedChannels() const override { return 0; }
    void SetGradientFill(bool) override { }
    bool GradientFill() const override { return false; }
    void ToggleGrid() override { }
    void OnSetHotspot() override { }
    void ChooseStripColor() override { }
    void SelectLanguage(int) override { }
    void ShowHelp(const std::string&) override { }
    void OpenSiteLink(const std::string&) override { }
    void RunCommandDialog(int) override { }
};

} // namespace qn::test
