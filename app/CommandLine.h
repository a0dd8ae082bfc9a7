#pragma once

// What the program was asked to do on its command line, decided without a
// window so that the rules are tested as a table.

#include <string>
#include <vector>

struct SCommandLine
{
    enum class Kind {
        None, // nothing given: a new document
        Test, // "/test": web links go to the test host
        Clipboard, // "/clipboard": nothing is opened
        Open, // a file, and with an icon library the number of one of its icons
    };
    Kind kind = Kind::None;
    std::string path; // absolute
    long libraryIndex = 0; // 0: no icon of the library
    bool isLibrary = false; // the path names an icon library (".icl")
};

// args[0] is the program. A path the shell split at blanks is joined again;
// a last argument that reads as a number is the library icon's number.
// A relative path is taken from startFolder, the folder the program was
// started in.
SCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& startFolder);

// The working folder after a file given on the command line was opened: the
// file's folder, ending with "/".
std::string FolderOfFile(const std::string& absolutePath);
