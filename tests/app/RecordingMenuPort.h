/*
 * Implements CMenuPort as a recorder: each action appends one text entry to calls, and each query
 * returns a public field that the test sets beforehand. Tests drive the menu, then compare
 * Joined() with the expected calls. The lock and gradient setters also store their value, so a
 * later query sees it.
 */
#pragma once

// A main window for the menu's tests: every call is written down as text
// ("SelectTool(3)"), and the states and lists it reports are plain fields.

#include "app/commands/MenuPort.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qn::test {

class RecordingMenuPort : public qn::app::CMenuPort
{
public:
    std::vector<std::string> calls;
    qn::app::SMenuState state;
    // Indexed by the list number with no bounds check, so list must be 0 to 4.
    int historyCounts[5] = { 0, 0, 0, 0, 0 };
    bool saveAnswer = true;
    RECT selection { -9999, 0, 0, 0 };
    int tool = 0;
    int zoom = 1;
    uint32_t locks = 0;
    bool gradient = false;

    // Joins entries with single spaces and no trailing space; no calls give empty text.
    std::string Joined() const
    {
        std::string all;
        for (const std::string& c : calls)
            all += (all.empty() ? "" : " ") + c;
        return all;
    }

    qn::app::SMenuState MenuState() const override { return state; }
    int HistoryCount(int list) const override { return historyCounts[list]; }
    void ActivateMainWindow() override { Add("Activate"); }
    // The call is recorded before the scripted answer is returned, so a test sees the question
    // even when the answer stops the command.
    bool QuerySaveDocument() override
    {
        Add("QuerySaveDocument");
        return saveAnswer;
    }
    void NewDocument(int type) override { Add("NewDocument", type); }
    void ShowOpenDialog(int code) override { Add("ShowOpenDialog", code); }
    void DoSave(int code) override { Add("DoSave", code); }
    void SaveObjectAs() override { Add("SaveObjectAs"); }
    void OnExit() override { Add("OnExit"); }
    void SetDocumentType(int code) override { Add("SetDocumentType", code); }
    void AddImageByCommand(int code) override { Add("AddImageByCommand", code); }
    // Recorded as "AddImage(16,16,32)", with ",current" before the closing parenthesis when
    // fromCurrent is set.
    void AddImage(int w, int h, unsigned depth, bool fromCurrent) override
    {
        calls.push_back("AddImage(" + std::to_string(w) + "," + std::to_string(h) + ","
            + std::to_string(depth) + (fromCurrent ? ",current)" : ")"));
    }
    void CreateStandardFormats() override { Add("CreateStandardFormats"); }
    void CompleteStandardFormats() override { Add("CompleteStandardFormats"); }
    void CreateFormatSet(int id) override { Add("CreateFormatSet", id); }
    void SortForWindowsXP() override { Add("SortForWindowsXP"); }
    void DeleteSelectedImages() override { Add("DeleteSelectedImages"); }
    void ResizeImage(int code) override { Add("ResizeImage", code); }
    void SetColorDepth(int code) override { Add("SetColorDepth", code); }
    void MoveImageUp() override { Add("MoveImageUp"); }
    void MoveImageDown() override { Add("MoveImageDown"); }
    // Recorded as left, top, right and bottom in that order, e.g. "CropToSelection(0,0,15,15)".
    void CropToSelection(const RECT& r) override
    {
        calls.push_back("CropToSelection(" + std::to_string(r.left) + "," + std::to_string(r.top) + ","
            + std::to_string(r.right) + "," + std::to_string(r.bottom) + ")");
    }
    RECT CanvasSelection() const override { return selection; }
    void ToggleAniPreview() override { Add("ToggleAniPreview"); }
    void SelectFirstImage() override { Add("SelectFirstImage"); }
    void SelectLastImage() override { Add("SelectLastImage"); }
    void SelectTool(int t) override { Add("SelectTool", t); }
    int CurrentTool() const override { return tool; }
    void Undo() override { Add("Undo"); }
    void Redo() override { Add("Redo"); }
    void RemoveSelection() override { Add("RemoveSelection"); }
    void SetZoom(int level) override { Add("SetZoom", level); }
    int ZoomLevel() const override { return zoom; }
    void AddPolyPoint() override { Add("AddPolyPoint"); }
    void RemoveLastPolyPoint() override { Add("RemoveLastPolyPoint"); }
    void CancelPolyline() override { Add("CancelPolyline"); }
    void Copy() override { Add("Copy"); }
    void Cut() override { Add("Cut"); }
    void OnDelete() override { Add("OnDelete"); }
    void Paste() override { Add("Paste"); }
    void PasteAsNewImage() override { Add("PasteAsNewImage"); }
    void SelectAll() override { Add("SelectAll"); }
    void ToggleAntiAliasing() override { Add("ToggleAntiAliasing"); }
    void ToggleTransparentMode() override { Add("ToggleTransparentMode"); }
    // The mask is stored for LockedChannels and written as eight upper-case hex digits, e.g. 0xFF
    // gives "SetLockedChannels(000000FF)".
    void SetLockedChannels(uint32_t mask) override
    {
        locks = mask;
        char text[32];
        std::snprintf(text, sizeof text, "SetLockedChannels(%08X)", mask);
        calls.push_back(text);
    }
    uint32_t LockedChannels() const override { return locks; }
    // Stored so GradientFill reports the last value set, which a toggle can then build on.
    void SetGradientFill(bool on) override
    {
        gradient = on;
        Add(on ? "SetGradientFill(1)" : "SetGradientFill(0)");
    }
    bool GradientFill() const override { return gradient; }
    void ToggleGrid() override { Add("ToggleGrid"); }
    void OnSetHotspot() override { Add("OnSetHotspot"); }
    void RunEffect(int id) override { Add("RunEffect", id); }
    void ClearAll() override { Add("ClearAll"); }
    void FillByFirstBrushColor() override { Add("FillByFirstBrushColor"); }
    void ChooseStripColor() override { Add("ChooseStripColor"); }
    void SelectLanguage(int index) override { Add("SelectLanguage", index); }
    // The topic is written unquoted, so text containing spaces or parentheses shows exactly as
    // passed.
    void ShowHelp(const std::string& topic) override { calls.push_back("ShowHelp(" + topic + ")"); }
    void OpenSiteLink(const std::string& link) override { calls.push_back("OpenSiteLink(" + link + ")"); }
    void RunCommandDialog(int id) override { Add("RunCommandDialog", id); }
    void LibraryCommand(int id) override { Add("LibraryCommand", id); }
    void OpenRecentLibrary(int index) override { Add("OpenRecentLibrary", index); }

private:
    void Add(const char* name) { calls.push_back(name); }
    // Writes the number in decimal inside parentheses, e.g. "SelectTool(3)".
    void Add(const char* name, int arg)
    {
        calls.push_back(std::string(name) + "(" + std::to_string(arg) + ")");
    }
};

} // namespace qn::test
