#include "testutil/TempDir.h"
#include "ui/Ports.h"
#include "ui/UrlLauncher.h"

#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A stand-in for the desktop's opener: writes its arguments, one a line, and exits with code.
std::string Opener(const qn::test::TempDir& dir, const std::string& name, int code)
{
    const std::filesystem::path script = dir / name;
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nexit " << code << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script.string();
}

std::string Read(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// The opener's exit status says whether a program took the page; the address reaches it as
// one argument, whatever it holds.
TEST(UrlLauncher, TheOpenersExitSaysWhetherThePageWasTaken)
{
    qn::test::TempDir dir;
    const QUrl page = QUrl::fromLocalFile("/help pages/it's;$(here).html");
    for (const auto& [code, opened] :
        { std::pair { 0, true }, std::pair { 3, false }, std::pair { 4, false } }) {
        const std::string opener = Opener(dir, "opener" + std::to_string(code), code);
        std::optional<bool> answer;
        qn::ui::LaunchUrlWith(QString::fromStdString(opener), page, [&](bool ok) { answer = ok; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 20000)) << code;
        EXPECT_EQ(*answer, opened) << code;
        EXPECT_EQ(Read(opener + ".args"), page.toEncoded().toStdString() + "\n") << code;
    }
    std::optional<bool> missing;
    qn::ui::LaunchUrlWith(
        QString::fromStdString((dir / "absent").string()), page, [&](bool ok) { missing = ok; });
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(*missing);
}

// The desktop's opener port reports a page that no program took: the failure the opener
// only knows once it has looked for a browser.
TEST(UrlLauncher, DesktopOpenerReportsAPageNoProgramTook)
{
    qn::test::TempDir dir;
    Opener(dir, "xdg-open", 3);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(dir.path().string()));
    bool failed = false;
    qn::ui::GetUrlOpener().OpenUrlOrReport(QUrl::fromLocalFile("/nowhere/page.html"), [&] { failed = true; });
    const bool reported = QTest::qWaitFor([&] { return failed; }, 20000);
    qputenv("PATH", path);
    EXPECT_TRUE(reported);
}
