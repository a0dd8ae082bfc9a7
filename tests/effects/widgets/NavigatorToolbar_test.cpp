#include "effects/widgets/NavigatorToolbar.h"
#include "image/Dib.h"
#include "platform/AppProfile.h"
#include "support/LanguageManager.h"
#include "testutil/TempSettings.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/FakeMainWindow.h"
#include "ui/LanguageFolder.h"
#include "ui/PreviewBitmap.h"
#include "ui/WindowLayout.h"

#include <QImage>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

constexpr const char* kSection = "Navigator toolbar";

class NavigatorToolbarTest : public ::testing::Test
{
protected:
    std::unique_ptr<CNavigatorToolbar> Open()
    {
        auto window = std::make_unique<CNavigatorToolbar>(nullptr, [this](POINT p) { centred.push_back(p); });
        window->show();
        return window;
    }

    // The preview's pixel as painted, as 0xRRGGBB.
    static unsigned PreviewPixel(const CNavigatorToolbar& window, QPoint at)
    {
        return window.Preview()->grab().toImage().pixel(at) & 0xFFFFFFu;
    }

    qn::test::TempSettings settings;
    std::vector<POINT> centred;
};

TEST_F(NavigatorToolbarTest, SizingStretchesThePreviewAndStopsAt50By70)
{
    auto window = Open();
    QWidget* preview = window->Preview();
    QWidget* close = qn::ui::FindControl(window.get(), qn::ui::kIdCloseButton);
    QWidget* help = qn::ui::FindControl(window.get(), qn::ui::kIdHelpCommand);
    const QSize start = window->size();
    const QSize closeSize = close->size();
    const int closeFromRight = window->width() - close->geometry().left();
    const int helpFromRight = window->width() - help->geometry().left();
    const QSize previewMargin = start - preview->size();

    const QPoint corner(window->width() - 2, window->height() - 2);
    ASSERT_TRUE(window->StartTracking(corner, window->mapToGlobal(corner)));
    window->TrackTo(window->mapToGlobal(corner) + QPoint(60, 40), false);
    window->EndTracking();
    EXPECT_EQ(window->size(), start + QSize(60, 40));
    EXPECT_EQ(window->size() - preview->size(), previewMargin);
    EXPECT_EQ(window->width() - close->geometry().left(), closeFromRight);
    EXPECT_EQ(window->width() - help->geometry().left(), helpFromRight);
    EXPECT_EQ(close->size(), closeSize);
    EXPECT_EQ(
        close->geometry().top(), qn::ui::FindControl(window.get(), qn::ui::kIdHelpCommand)->geometry().top());

    const QPoint grown(window->width() - 2, window->height() - 2);
    ASSERT_TRUE(window->StartTracking(grown, window->mapToGlobal(grown)));
    window->TrackTo(window->mapToGlobal(grown) - QPoint(400, 400), false);
    window->EndTracking();
    EXPECT_EQ(window->size(), QSize(50, 70));
    // The window system asking for less gets no more than the minimum either.
    window->resize(20, 20);
    EXPECT_EQ(window->size(), QSize(50, 70));
}

TEST_F(NavigatorToolbarTest, CloseHidesAndTheColourIsKeptWhenTheWindowGoes)
{
    {
        auto window = Open();
        // The background the user has not chosen yet is white.
        EXPECT_EQ(window->Preview()->m_backgroundColor, 0xFFFFFFu);
        window->Preview()->OnMenuCommand(CPreviewBitmap::kCmdBlue);
        window->OnCommand(qn::ui::kIdCloseButton);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(GetProfileInt(kSection, "Show", 7), 0);
        EXPECT_EQ(GetProfileInt(kSection, "Back color", 7), 7);
    }
    EXPECT_EQ(GetProfileInt(kSection, "Back color", 7), 0x7F0000);
    auto again = Open();
    EXPECT_EQ(again->Preview()->m_backgroundColor, 0x7F0000u);

    // A window that never opened keeps nothing.
    WriteProfileInt(kSection, "Back color", 0x123456);
    {
        CNavigatorToolbar unopened(nullptr, {});
    }
    EXPECT_EQ(GetProfileInt(kSection, "Back color", 7), 0x123456);
}

// Without an image the preview shows its background colour and a press moves nothing; with
// one it shows the image as it is and a press centres the canvas on the pixel under it.
TEST_F(NavigatorToolbarTest, PreviewShowsTheImageAndCentresTheCanvas)
{
    WriteProfileInt(kSection, "Back color", 0x00FF00);
    auto window = Open();
    CPreviewBitmap* preview = window->Preview();
    const QPoint middle(preview->width() / 2, preview->height() / 2);
    EXPECT_EQ(PreviewPixel(*window, middle), 0x00FF00u);
    QTest::mouseClick(preview, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(centred.empty());

    CDib image;
    image.Create(4, 4, true);
    image.Fill(0xFFFF0000);
    window->SetImage(&image);
    window->RefreshPreview();
    // No frame around the image: the pixel beside it is background.
    const QPoint topLeft((preview->width() - 4) / 2, (preview->height() - 4) / 2);
    EXPECT_EQ(PreviewPixel(*window, topLeft), 0xFF0000u);
    EXPECT_EQ(PreviewPixel(*window, topLeft - QPoint(1, 1)), 0x00FF00u);
    // The pixel pressed is the one the canvas centres on, the first one too.
    QTest::mouseClick(preview, Qt::LeftButton, {}, topLeft + QPoint(3, 1));
    QTest::mouseClick(preview, Qt::LeftButton, {}, topLeft);
    ASSERT_EQ(centred.size(), 2u);
    EXPECT_EQ(centred[0], (POINT { 3, 1 }));
    EXPECT_EQ(centred[1], (POINT { 0, 0 }));
}

} // namespace

// The buttons take the main window's colours and the texts come from the "Navigator" section,
// again when the interface is refreshed; help opens the navigator's own page.
TEST_F(NavigatorToolbarTest, InterfaceFollowsTheMainWindowAndTheLanguage)
{
    FakeMainWindow main;
    main.colours.controls = 0x102030;
    main.colours.onControls = 0x405060;
    // Runs after the folder is gone, so the program's own languages come back.
    struct Restore
    {
        ~Restore() { g_languageManager.EnumerateLanguages("Quindel", 840); }
    } restore;
    LanguageFolder folder;
    folder.Add("Testish", "[Navigator]\n1019=Navigateur\n");
    g_languageManager.EnumerateLanguages("Quindel", 840);
    ASSERT_TRUE(g_languageManager.SelectLanguage("Testish"));
    std::filesystem::create_directory(folder.Path() / "help");
    std::ofstream(folder.Path() / "help" / "navig.html") << "<html></html>";
    RecordingUrlOpener opener;

    auto window = Open();
    QWidget* caption = qn::ui::FindControl(window.get(), qn::ui::kIdCaption);
    EXPECT_EQ(caption->property("text").toString(), QStringLiteral("Navigateur"));
    for (int id : { qn::ui::kIdCloseButton, qn::ui::kIdHelpCommand }) {
        const auto* button = qn::ui::LayoutControl<CButtonST>(window.get(), id);
        EXPECT_EQ(button->GetFaceColor(), 0x102030u) << id;
        EXPECT_EQ(button->GetHotFaceColor(), 0x405060u) << id;
    }
    main.colours.controls = 0x708090;
    window->RefreshInterface();
    EXPECT_EQ(qn::ui::LayoutControl<CButtonST>(window.get(), qn::ui::kIdCloseButton)->GetFaceColor(), 0x708090u);

    window->OnCommand(qn::ui::kIdHelpCommand);
    ASSERT_EQ(opener.urls.size(), 1u);
    EXPECT_TRUE(opener.urls[0].toLocalFile().endsWith("/help/navig.html"));
}
