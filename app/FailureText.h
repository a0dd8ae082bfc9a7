#pragma once

// The program's words for a failure kind of the file readers and writers: a
// language key of section "Msg" with its English text, "%s" the file's name.

#include "platform/IoReason.h"
#include "platform/IoResult.h"

#include <span>
#include <string>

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

} // namespace qn::app
