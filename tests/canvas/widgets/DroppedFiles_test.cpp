/*
 * Checks that LocalFilesOfUriList turns a URI list into local paths in order. It accepts CRLF or
 * bare LF line ends and a last line without one. It skips comments, empty lines and non-file
 * addresses, decodes percent escapes into UTF-8 bytes, and ignores a trailing NUL.
 */
#include "canvas/widgets/DroppedFiles.h"

#include <gtest/gtest.h>

TEST(DroppedFiles, UriListsGiveTheLocalFilesInTheirOrder)
{
    struct SCase
    {
        const char* what;
        std::string list;
        std::vector<std::string> files;
    };
    // The NUL case builds the string with an explicit length of 20, so the NUL stays in it.
    const SCase cases[] = {
        { "lines ended as the list's format asks", "file:///tmp/a.ico\r\nfile:///tmp/b.cur\r\n",
            { "/tmp/a.ico", "/tmp/b.cur" } },
        { "the last line without its end, and plain line feeds", "file:///tmp/a.ico\nfile:///tmp/b.ico",
            { "/tmp/a.ico", "/tmp/b.ico" } },
        { "comments and empty lines", "# dragged\r\n\r\nfile:///tmp/a.ico\r\n", { "/tmp/a.ico" } },
        { "escaped blanks and letters past ASCII", "file:///tmp/my%20icons/%C3%A9t%C3%A9.ico\r\n",
            { "/tmp/my icons/\xC3\xA9t\xC3\xA9.ico" } },
        { "web addresses are not files", "https://example.com/x.ico\r\nfile:///tmp/a.ico\r\n", { "/tmp/a.ico" } },
        { "a list ended by a NUL, as some sources send it", std::string("file:///tmp/a.ico\r\n\0", 20),
            { "/tmp/a.ico" } },
        { "nothing", "", {} },
    };
    for (const SCase& c : cases)
        EXPECT_EQ(LocalFilesOfUriList(c.list), c.files) << c.what;
}
