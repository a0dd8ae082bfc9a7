#pragma once

// libcurl, opened at the first download rather than at start: a program that never downloads
// never maps it nor the score of libraries it brings. Its headers give the types and constants;
// the functions are looked up once and kept for the life of the process.

#include <curl/curl.h>
#include <string>

struct SCurlLibrary
{
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_reset) easyReset = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

// The library the program downloads with.
constexpr const char* kCurlLibraryFile = "libcurl.so.4";

// Opens file and looks its functions up; false with the reason in error when the library or one
// of its functions is missing. The library stays loaded.
bool OpenCurlLibrary(const char* file, SCurlLibrary& library, std::string& error);

// kCurlLibraryFile, opened and initialised on the first call; null with the reason in error when
// it cannot be.
const SCurlLibrary* CurlLibrary(std::string& error);
