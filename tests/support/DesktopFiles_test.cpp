/*
 * Tests how ExecProgram takes the program out of a desktop entry's Exec value, and that type and
 * entry lookups by names containing .. give empty answers.
 */
#include "support/DesktopFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopFiles, TheProgramOfAnExecValue)
{
    struct Case
    {
        const char* exec;
        const char* program;
    };
    // Inside double quotes spaces are kept and a backslash before a quote or dollar sign is
    // dropped. Field codes such as %F are not part of the program.
    const Case cases[] = {
        { "editor --new %F", "editor" },
        { "  /usr/bin/view", "/usr/bin/view" },
        { "\"/opt/my apps/viewer\" %f", "/opt/my apps/viewer" },
        { "\"/opt/\\\"q\\\" \\$x\" %u", "/opt/\"q\" $x" },
        { "", "" },
        { "   ", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExecProgram(c.exec), c.program) << c.exec;
}

TEST(DesktopFiles, NamesThatWouldLeaveTheirFolderAreNoAnswer)
{
    SDesktopDirs dirs;
    dirs.dataHome = "/usr/share";
    EXPECT_EQ(MimeTypeDescription("../../etc/passwd", dirs), "");
    EXPECT_EQ(MimeTypeDescription("image/../../x", dirs), "");
    EXPECT_EQ(DesktopEntryValue("../../../etc/passwd", "Name", dirs), "");
}

} // namespace
