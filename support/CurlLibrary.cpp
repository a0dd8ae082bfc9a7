/*
 * Loads libcurl at run time and resolves the functions the program calls into an SCurlLibrary.
 * OpenCurlLibrary fills a local copy and hands it to the caller only when every function is found,
 * so a failed open leaves the caller's struct as it was. CurlLibrary does this once per process
 * under std::call_once, then runs the library's global initialisation, and keeps the result and
 * any failure message for every later call.
 */
#include "support/CurlLibrary.h"

#include <dlfcn.h>
#include <mutex>

namespace {

// On a miss, error names the function; the && chain below stops at the first miss, so error names
// that one.
template <typename Function> bool Find(void* handle, const char* name, Function& function, std::string& error)
{
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    if (!function)
        error = std::string("The download library has no function ") + name;
    return function != nullptr;
}

} // namespace

bool OpenCurlLibrary(const char* file, SCurlLibrary& library, std::string& error)
{
    // RTLD_NOW binds all symbols at load, so a missing dependency fails here and not at a later
    // call; RTLD_LOCAL keeps its symbols out of the global scope.
    void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        error = std::string("The download library ") + file + " cannot be loaded"
            + (reason ? std::string(": ") + reason : std::string());
        return false;
    }
    SCurlLibrary found;
    const bool complete = Find(handle, "curl_global_init", found.globalInit, error)
        && Find(handle, "curl_easy_init", found.easyInit, error)
        && Find(handle, "curl_easy_cleanup", found.easyCleanup, error)
        && Find(handle, "curl_easy_reset", found.easyReset, error)
        && Find(handle, "curl_easy_setopt", found.easySetopt, error)
        && Find(handle, "curl_easy_perform", found.easyPerform, error)
        && Find(handle, "curl_easy_getinfo", found.easyGetinfo, error)
        && Find(handle, "curl_easy_strerror", found.easyStrerror, error)
        && Find(handle, "curl_slist_append", found.slistAppend, error)
        && Find(handle, "curl_slist_free_all", found.slistFreeAll, error);
    if (!complete) {
        ::dlclose(handle);
        return false;
    }
    // Never closed: libcurl and its TLS library keep process-wide state once initialised.
    library = found;
    return true;
}

const SCurlLibrary* CurlLibrary(std::string& error)
{
    static SCurlLibrary library;
    static std::string failure;
    static bool loaded = false;
    static std::once_flag once;
    // call_once runs loading and global initialisation once even when several threads download at
    // the same time; the statics are written only inside it.
    std::call_once(once, [] {
        loaded = OpenCurlLibrary(kCurlLibraryFile, library, failure)
            && library.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        // A failed global initialisation leaves failure empty, so a generic message is set.
        if (!loaded && failure.empty())
            failure = "The download library cannot be initialised";
    });
    if (!loaded)
        error = failure;
    // Every later call gets the stored message; nothing is retried.
    return loaded ? &library : nullptr;
}
