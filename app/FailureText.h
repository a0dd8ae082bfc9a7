#pragma once

// The program's words for a failure kind of the file readers and writers: a
// language key of section "Msg" with its English text, "%s" the file's name.

#include "platform/IoResult.h"

#include <cerrno>
#include <span>
#include <string>
#include <system_error>

namespace qn::app {

struct SFailureText
{
    IoFailure failure;
    const char* key;
    const char* text;
};

// A file the system does not give: the words of every window that refuses one.
inline constexpr SFailureText kFileCannotRead { IoFailure::CannotRead, "file_cannot_read",
    "Sorry, file '%s' cannot be read!" };

// The table's entry for the failure, or fallback when it names none.
inline const SFailureText& FailureText(
    std::span<const SFailureText> table, IoFailure failure, const SFailureText& fallback)
{
    for (const SFailureText& entry : table)
        if (entry.failure == failure)
            return entry;
    return fallback;
}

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

} // namespace qn::app
