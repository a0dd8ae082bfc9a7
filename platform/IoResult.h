#pragma once

// The one way readers and writers say why they failed. A reader that the
// program's callers test for a zero result (a bit count, an image count, FALSE)
// keeps that result; the reason travels beside it in an IoResult, so that the
// window that tells the user never has to know which reader failed.

#include <string>
#include <utility>

enum class IoFailure {
    None,
    NotThisFormat, // the bytes are some other kind of file
    Damaged, // the right kind of file, but its contents do not hold together
    TooLarge, // larger than anything the program reads or makes
    Unsupported, // a sound file using a variant the program does not read
    CannotRead, // the file system refused to give the bytes
    CannotWrite, // the file system refused to take the bytes
};

struct IoResult
{
    IoFailure failure = IoFailure::None;
    int error = 0; // errno of the failing system call, 0 otherwise
    std::string reason; // words for the user when failed
    // What the user reads after the program's own text where the errno's words would say too
    // little ("It is a named pipe, not a file."); empty: the errno's words.
    std::string explanation;

    bool ok() const { return failure == IoFailure::None; }
    explicit operator bool() const { return ok(); }

    static IoResult Success() { return {}; }
    static IoResult Fail(IoFailure failure, std::string reason, int error = 0)
    {
        IoResult r;
        r.failure = failure;
        r.error = error;
        r.reason = std::move(reason);
        return r;
    }
};

// Stores a failure where the caller asked for one (out may be null); returns
// zero so that a reader can write `return Report(result, ...);`.
inline int Report(IoResult* out, IoFailure failure, std::string reason, int error = 0)
{
    if (out)
        *out = IoResult::Fail(failure, std::move(reason), error);
    return 0;
}
