#pragma once

// The words a user reads of a failure of the readers and writers, under the program's own text.

#include "platform/IoResult.h"

#include <cerrno>
#include <string>
#include <system_error>

// The words shown after the program's text: what the reader or writer says of the failure where
// the system's own words for its errno would say too little ("It is a named pipe, not a file"), else
// those words ("No space left on device"); empty when the failure has neither.
inline std::string SystemReason(const IoResult& result)
{
    if (!result.explanation.empty())
        return result.explanation;
    // The writers give up on a file another holds locked with EWOULDBLOCK, whose own words
    // ("Resource temporarily unavailable") do not say who holds it.
    if (result.failure == IoFailure::CannotWrite && result.error == EWOULDBLOCK)
        return "It is locked by another program, or by a save of it that has not ended";
    return result.error != 0 ? std::generic_category().message(result.error) : std::string();
}

// Why it failed, as the line the user reads under the program's text: SystemReason, or else the
// reader's or writer's own reason without the path it may begin with ("/a/b.icl: ..."); a
// sentence, or empty when the failure gives neither.
inline std::string ReasonLine(const IoResult& result, const std::string& path)
{
    std::string line = SystemReason(result);
    if (line.empty()) {
        line = result.reason;
        if (!path.empty() && line.starts_with(path + ": "))
            line.erase(0, path.size() + 2);
    }
    if (line.empty())
        return line;
    if (line[0] >= 'a' && line[0] <= 'z')
        line[0] = static_cast<char>(line[0] - 'a' + 'A');
    if (line.back() != '.' && line.back() != '!')
        line += '.';
    return line;
}

// The file a message is about, quoted as the messages quote names, and on the next line why it
// failed (ReasonLine): the words under a message whose own text names no file.
inline std::string FileAndReason(const std::string& path, const IoResult& result)
{
    const std::string reason = ReasonLine(result, path);
    const std::string name = "'" + path.substr(path.rfind('/') + 1) + "'";
    return reason.empty() ? name : name + "\n" + reason;
}
