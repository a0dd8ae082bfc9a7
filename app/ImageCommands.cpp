// The image commands of the main window: adding, duplicating, deleting,
// moving, resizing and re-depthing the document's images, and the rates of
// an animated cursor.

#include "app/CommandIds.h"
#include "app/QuindelDlg.h"
#include "canvas/ImagePaintArea.h"

#include <algorithm>
#include <cmath>

using namespace qn::app;

namespace {

// One add command: the square side and depth of the image it adds.
struct SAddRow
{
    int command;
    int side;
    unsigned depth;
};

// Searched in order by AddImageByCommand; a command not listed adds nothing and returns false.
constexpr SAddRow kAddRows[] = {
    { kCmdAdd16x16x32, 16, 32 },
    { kCmdAdd32x32x32, 32, 32 },
    { kCmdAdd48x48x32, 48, 32 },
    { kCmdAdd16x16x8, 16, 8 },
    { kCmdAdd32x32x8, 32, 8 },
    { kCmdAdd48x48x8, 48, 8 },
    { kCmdAdd16x16x4, 16, 4 },
    { kCmdAdd32x32x4, 32, 4 },
    { kCmdAdd48x48x4, 48, 4 },
    { kCmdAdd16x16x24, 16, 24 },
    { kCmdAdd32x32x24, 32, 24 },
    { kCmdAdd48x48x24, 48, 24 },
    { kCmdAdd64x64x32, 64, 32 },
    { kCmdAdd96x96x32, 96, 32 },
    { kCmdAdd128x128x32, 128, 32 },
    { kCmdAdd256x256x32, 256, 32 },
    { kCmdAdd64x64x8, 64, 8 },
    { kCmdAdd96x96x8, 96, 8 },
    { kCmdAdd128x128x8, 128, 8 },
    { kCmdAdd256x256x8, 256, 8 },
};

// Speed steps on each side of 0 that ScaleRates accepts.
constexpr int kSpeedRange = 30;
// The rate factor at the slowest speed, -kSpeedRange.
constexpr double kSlowestFactor = 0.25;

} // namespace

bool CQuindelDlg::AddImageByCommand(int command)
{
    m_notices.StopAniPreview();
    m_notices.ForgetStripSelection();
    // Command 0 adds a default-sized image at the current image's depth, except in an animated
    // cursor, where it duplicates the current frame.
    if (command == 0) {
        if (m_nDocumentType != kDocumentAniCursor)
            return AddImage(kDefaultAddSide, kDefaultAddSide, GetImageDepth(m_nCurrentImage), nullptr, true);
        command = kCmdDuplicateImage;
    }
    if (command == kCmdDuplicateImage) {
        // The copy gets the source's size, depth, pixels and hotspot; it is read from the last
        // slot after AddImage.
        const int source = m_nCurrentImage;
        const CPaintDib& current = Slot(source).image;
        if (!AddImage(current.GetWidth(), current.GetHeight(), GetImageDepth(source), nullptr, true))
            return false;
        const int copy = m_nImageCount - 1;
        // Skips copying an image onto itself.
        if (copy != source)
            Slot(source).image.CopyTo(&Slot(copy).image);
        Slot(copy).hotspot = Slot(source).hotspot;
        // Reported only once pixels and hotspot are in place.
        m_notices.ImageSelected(m_nCurrentImage);
        return true;
    }
    for (const SAddRow& row : kAddRows)
        if (row.command == command)
            return AddImage(row.side, row.side, row.depth, nullptr, true);
    return false;
}

void CQuindelDlg::DuplicateImage()
{
    // Whether the add succeeded is not passed on.
    AddImageByCommand(kCmdDuplicateImage);
}

void CQuindelDlg::DeleteSelectedImages(const std::vector<int>& selected)
{
    m_notices.StopAniPreview();
    // Any answer but Yes leaves the document unchanged.
    if (ShowMessage("del_frames", "Do you want remove selected frame(s)?", kIconQuestion, kButtonsYesNo, {})
        != IDYES)
        return;
    m_bModified = true;
    // The current image first, then each selected index once.
    std::vector<int> pending { m_nCurrentImage };
    for (int i : selected)
        if (std::find(pending.begin(), pending.end(), i) == pending.end())
            pending.push_back(i);
    int current = m_nCurrentImage;
    // Each removal shifts later pending indices above it down by one: pending 1, 3, 2 removes slot
    // 1, then slot 2 (old 3), then slot 1 (old 2).
    for (size_t i = 0; i < pending.size(); ++i) {
        const int k = pending[i];
        // Out-of-range entries are skipped.
        if (k < 0 || k >= m_nImageCount)
            continue;
        RemoveSlot(k);
        for (size_t j = i + 1; j < pending.size(); ++j)
            if (pending[j] > k)
                --pending[j];
        // current falls back only when it runs past the end, so it lands on an image that remains.
        if (current >= m_nImageCount)
            --current;
    }
    m_nCurrentImage = -1;
    if (m_nImageCount == 0) {
        // At least one image always: a fresh 32 x 32, 32-bit one.
        m_nCurrentImage = 0;
        m_nImageCount = 0;
        AddImageByCommand(kCmdAdd32x32x32);
    } else {
        // current cannot drop below 0 while images remain; the max only guards the call.
        SelectImage(std::max(current, 0));
    }
    m_notices.SlotsChanged(false);
}

void CQuindelDlg::MoveImageUp()
{
    if (m_nCurrentImage <= 0)
        return;
    m_notices.StopAniPreview();
    // The swap would leave the strip's extra indices pointing at other images, so they are
    // dropped.
    m_notices.ForgetStripSelection();
    m_bModified = true;
    const int moved = m_nCurrentImage - 1;
    // The current image follows the moved one to its new place.
    SwapImages(m_nCurrentImage, moved);
    m_nCurrentImage = -1;
    SelectImage(moved);
    m_notices.SlotsChanged(false);
}

void CQuindelDlg::MoveImageDown()
{
    // The last image cannot move down.
    if (m_nCurrentImage >= m_nImageCount - 1)
        return;
    m_notices.StopAniPreview();
    m_notices.ForgetStripSelection();
    m_bModified = true;
    const int moved = m_nCurrentImage + 1;
    SwapImages(m_nCurrentImage, moved);
    m_nCurrentImage = -1;
    SelectImage(moved);
    m_notices.SlotsChanged(false);
}

void CQuindelDlg::ResizeImage(int command)
{
    m_notices.StopAniPreview();
    int width = 0;
    int height = 0;
    // Presets give squares; the custom size starts from the current one and a false dialog result
    // cancels.
    switch (command) {
    case kCmdSize16:
        width = height = 16;
        break;
    case kCmdSize24:
        width = height = 24;
        break;
    case kCmdSize32:
        width = height = 32;
        break;
    case kCmdSizeCustom:
        width = GetCurrentImage()->GetWidth();
        height = GetCurrentImage()->GetHeight();
        if (!m_dialogs.RunSizeDialog(width, height))
            return;
        break;
    default:
        return;
    }
    // Guards the dialog's result.
    if (width < 1 || height < 1)
        return;
    // The all -1 rectangle asks ResizeCanvas for its default placement.
    ResizeCanvas(m_nCurrentImage, width, height, RECT { -1, -1, -1, -1 });
}

void CQuindelDlg::ResizeCanvas(int index, int width, int height, RECT source)
{
    if (index < 0 || index >= m_nImageCount || width < 1 || height < 1)
        return;
    // The old pixels are copied first, because the slot is recreated below.
    CPaintDib& slot = Slot(index).image;
    CPaintDib old;
    slot.CopyTo(&old);
    // Only the current image has an undo state and selection on the canvas; others are resized
    // without an undo step.
    if (index == m_nCurrentImage && m_canvas) {
        m_canvas->SaveUndoState();
        m_canvas->RemoveSelection();
    }
    const int w = old.GetWidth();
    const int h = old.GetHeight();
    RECT destination { 0, 0, width, height };
    // Default placement: a growing dimension keeps the old pixels centred, a shrinking one keeps
    // them from the top or left edge. Old 16 wide, new 32: source 0 to 16, destination 8 to 24;
    // old 48, new 32: the left 32 columns.
    if (source.left == -1 && source.top == -1 && source.right == -1 && source.bottom == -1) {
        source = RECT { 0, 0, width, height };
        if (width > w) {
            source.right = w;
            destination.right = w;
            destination.left += (width - w) / 2;
            destination.right += (width - w) / 2;
        }
        if (height > h) {
            source.bottom = h;
            destination.bottom = h;
            destination.top += (height - h) / 2;
            destination.bottom += (height - h) / 2;
        }
    } else {
        // A selection moved partly off the image still crops 1:1: what lies outside the
        // old image stays transparent instead of the rest being stretched over it.
        const RECT inside { std::max(source.left, 0), std::max(source.top, 0), std::min(source.right, w),
            std::min(source.bottom, h) };
        // No overlap with the old image: nothing is copied and the result is wholly transparent.
        if (inside.right <= inside.left || inside.bottom <= inside.top) {
            source = RECT {};
            destination = RECT {};
        } else {
            // The clipped part keeps its offset within the requested rectangle: source -4, 0, 28,
            // 32 over a 32 x 32 image gives inside 0, 0, 28, 32 and destination 4, 0, 32, 32.
            destination = RECT { inside.left - source.left, inside.top - source.top,
                inside.right - source.left, inside.bottom - source.top };
            source = inside;
        }
    }
    // Cleared to 0, so every pixel not copied stays transparent.
    slot.Create(width, height, false);
    slot.Fill(0);
    // Source and destination have the same size: the kept pixels are copied word for word, so a
    // transparent pixel keeps its colour bytes too (a resampler would weigh them by alpha).
    const int columns = std::min({ source.right - source.left, destination.right - destination.left,
        w - source.left, width - destination.left });
    const int rows = std::min({ source.bottom - source.top, destination.bottom - destination.top,
        h - source.top, height - destination.top });
    // Copies only from non-negative offsets and when Create gave the requested size; the four-way
    // minimums keep every row inside both buffers.
    if (source.left >= 0 && source.top >= 0 && destination.left >= 0 && destination.top >= 0
        && slot.GetWidth() == width && slot.GetHeight() == height)
        for (int row = 0; row < rows && columns > 0; ++row)
            std::copy_n(old.GetPixels() + size_t(source.top + row) * size_t(old.GetStride()) + size_t(source.left),
                size_t(columns),
                slot.GetPixels() + size_t(destination.top + row) * size_t(slot.GetStride())
                    + size_t(destination.left));
    // The hotspot is clamped into the new size.
    Slot(index).hotspot = ClampHotspot(Slot(index).hotspot, width, height);
    m_bModified = true;
    if (index == m_nCurrentImage) {
        ShowCurrentHotspot();
        m_notices.ImageSelected(index);
    }
    m_notices.SlotsChanged(false);
}

void CQuindelDlg::SetImageDepth(int index, unsigned depth)
{
    if (index < 0 || index >= m_nImageCount)
        return;
    // Only the recorded depth changes: no pixels are converted, no undo step is kept and the
    // document is not marked modified.
    Slot(index).depth = depth;
    if (index == m_nCurrentImage)
        m_notices.ImageSelected(index);
}

void CQuindelDlg::SetColorDepth(int command, const std::vector<int>& selected)
{
    // The current image first, then the in-range selected ones other than it.
    std::vector<int> images { m_nCurrentImage };
    for (int i : selected)
        if (i >= 0 && i < m_nImageCount && i != m_nCurrentImage)
            images.push_back(i);
    unsigned depth = 0;
    switch (command) {
    case kCmdDepth32:
        depth = 32;
        break;
    case kCmdDepth24:
        depth = 24;
        break;
    case kCmdDepth8:
        depth = 8;
        break;
    case kCmdDepth1:
        depth = 1;
        break;
    case kCmdDepth4Dithered:
        depth = 4;
        break;
    default:
        return;
    }
    if (depth == 4) {
        // The dialog holds the image from opening: Apply leaves its undo step and depth 4,
        // Cancel leaves the image, its selection and its depth as they were. It shows
        // what it leaves; showing the image anew would drop a floating layer Cancel put back.
        m_dialogs.RunDitherDialog();
        return;
    }
    // The canvas keeps the current image's undo step before anything changes.
    if (m_canvas) {
        m_canvas->SaveUndoState();
        m_canvas->RemoveSelection();
    }
    m_bModified = true;
    if (depth == 8 || depth == 1) {
        // The canvas keeps the current image's step; the others get theirs here.
        for (size_t k = 1; k < images.size(); ++k)
            GetHistory(images[k])->Push(GetImage(images[k]), nullptr, m_canvas ? m_canvas->GetTool() : 0,
                RECT { kUnsetRectLeft, 0, 0, 0 }, m_canvas ? m_canvas->GetBackgroundColor() : 0,
                Slot(images[k]).depth);
    }
    // 8 reduces to 256 colours and 1 to monochrome in place; 24 and 32 only relabel the depth, and
    // then the other images get no history step.
    for (int i : images) {
        CPaintDib* image = GetImage(i);
        if (depth == 8)
            ReduceColors(image, image, 256);
        else if (depth == 1)
            ConvertToMonochrome(image, image);
        Slot(i).depth = depth;
    }
    m_notices.ImageSelected(m_nCurrentImage);
    m_notices.SlotsChanged(false);
}

void CQuindelDlg::SetRate(int rate, const std::vector<int>& selected)
{
    // Negative rates become 0.
    rate = std::max(rate, 0);
    // The sliders also report their setting-up: a rate that stays as it was changes nothing.
    bool changed = false;
    auto set = [&](int i) {
        changed |= Slot(i).rate != unsigned(rate);
        Slot(i).rate = unsigned(rate);
    };
    set(m_nCurrentImage);
    // Out-of-range selected indices are ignored; setting the current one again changes nothing.
    for (int i : selected)
        if (i >= 0 && i < m_nImageCount)
            set(i);
    m_nAniRateEdit = rate;
    KeepRates();
    if (changed)
        m_bModified = true;
    // Sent even when no rate changed; only m_bModified depends on the comparison.
    m_notices.RatesChanged();
}

void CQuindelDlg::ScaleRates(int speed)
{
    speed = std::clamp(speed, -kSpeedRange, kSpeedRange);
    // At or below 0 the factor runs linearly from 0.25 at -30 to 1 at 0; above, speed / 10 + 1
    // reaches 4 at 30. Speed -15 gives 0.5 * 0.75 + 0.25 = 0.625.
    const double factor = speed <= 0
        ? (speed + kSpeedRange) / double(kSpeedRange) * (1 - kSlowestFactor) + kSlowestFactor
        : speed / 10.0 + 1;
    bool changed = false;
    // Scaled from savedRate, not the present rate, so moving the slider back and forth does not
    // compound.
    for (int i = 0; i < m_nImageCount; ++i) {
        SImageSlot& slot = Slot(i);
        // A rate is 32 bits in the file: a faster or slower one past that stays at the top.
        const double exact = std::floor(slot.savedRate * factor + 0.5);
        const auto scaled = exact < double(UINT32_MAX) ? unsigned(exact) : unsigned(UINT32_MAX);
        changed |= slot.rate != scaled;
        slot.rate = scaled;
    }
    // The edit field shows the current frame's new rate.
    m_nAniRateEdit = int(Slot(m_nCurrentImage).rate);
    if (changed)
        m_bModified = true;
    m_notices.RatesChanged();
}
