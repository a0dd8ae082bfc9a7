#include "image/codecs/CodecLibraries.h"

#include <array>
#include <dlfcn.h>
#include <utility>

// The sonames come from the build: read at configure time from the libraries the
// headers belong to, so the functions' types and the opened files agree.
#if !defined(QN_LIBJPEG_SONAME) || !defined(QN_LIBTIFF_SONAME) || !defined(QN_LIBWEBP_SONAME)                \
    || !defined(QN_LIBWEBPMUX_SONAME) || !defined(QN_LCMS2_SONAME)
#error "the build passes the sonames of the picture libraries"
#endif

namespace {

struct LibraryFile
{
    const char* description;
    std::string fileName;
};

std::array<LibraryFile, 5>& libraryFiles()
{
    static std::array<LibraryFile, 5> files { {
        { "the JPEG library", QN_LIBJPEG_SONAME },
        { "the TIFF library", QN_LIBTIFF_SONAME },
        { "the WebP library", QN_LIBWEBP_SONAME },
        { "the WebP animation library", QN_LIBWEBPMUX_SONAME },
        { "the colour management library", QN_LCMS2_SONAME },
    } };
    return files;
}

const LibraryFile& fileOf(CodecLibraryId library)
{
    return libraryFiles()[size_t(library)];
}

std::string dlerrorText()
{
    const char* text = dlerror();
    return text ? text : "unknown error";
}

// Opens one library and resolves its functions; the first failure is kept and
// later lookups are skipped. The library stays open for the life of the process.
class LibraryOpener
{
public:
    explicit LibraryOpener(const LibraryFile& file, std::string& failure)
        : m_file(file)
        , m_failure(failure)
    {
        m_handle = dlopen(file.fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            fail(dlerrorText());
    }

    template <typename Function> void Resolve(Function& slot, const char* name)
    {
        if (!m_failure.empty())
            return;
        dlerror();
        void* symbol = dlsym(m_handle, name);
        if (!symbol) {
            fail(dlerrorText());
            return;
        }
        slot = reinterpret_cast<Function>(symbol);
    }

private:
    void fail(const std::string& why)
    {
        m_failure
            = std::string(m_file.description) + " (" + m_file.fileName + ") could not be loaded: " + why;
    }

    const LibraryFile& m_file;
    std::string& m_failure;
    void* m_handle = nullptr;
};

// Opens the library once; resolveAll lists its functions to the opener. A library
// missing any function is not loaded, so no codec calls a null pointer.
template <typename Functions, typename ResolveAll>
CodecLibrary<Functions> openLibrary(CodecLibraryId id, ResolveAll resolveAll)
{
    CodecLibrary<Functions> library;
    LibraryOpener opener(fileOf(id), library.failure);
    resolveAll(opener, library.call);
    if (!library.Loaded())
        library.call = {};
    return library;
}

#define QN_RESOLVE_LIBRARY_FUNCTION(name) opener.Resolve(call.name, #name);

} // namespace

const CodecLibrary<LibjpegFunctions>& Libjpeg()
{
    static const auto library = openLibrary<LibjpegFunctions>(
        CodecLibraryId::Libjpeg, [](LibraryOpener& opener, LibjpegFunctions& call) {
            QN_LIBJPEG_FUNCTIONS(QN_RESOLVE_LIBRARY_FUNCTION)
        });
    return library;
}

const CodecLibrary<LibtiffFunctions>& Libtiff()
{
    static const auto library = openLibrary<LibtiffFunctions>(
        CodecLibraryId::Libtiff, [](LibraryOpener& opener, LibtiffFunctions& call) {
            QN_LIBTIFF_FUNCTIONS(QN_RESOLVE_LIBRARY_FUNCTION)
        });
    return library;
}

const CodecLibrary<LibwebpFunctions>& Libwebp()
{
    static const auto library = openLibrary<LibwebpFunctions>(
        CodecLibraryId::Libwebp, [](LibraryOpener& opener, LibwebpFunctions& call) {
            QN_LIBWEBP_FUNCTIONS(QN_RESOLVE_LIBRARY_FUNCTION)
        });
    return library;
}

const CodecLibrary<LibwebpmuxFunctions>& Libwebpmux()
{
    static const auto library = openLibrary<LibwebpmuxFunctions>(
        CodecLibraryId::Libwebpmux, [](LibraryOpener& opener, LibwebpmuxFunctions& call) {
            QN_LIBWEBPMUX_FUNCTIONS(QN_RESOLVE_LIBRARY_FUNCTION)
        });
    return library;
}

const CodecLibrary<Lcms2Functions>& Lcms2()
{
    static const auto library = openLibrary<Lcms2Functions>(CodecLibraryId::Lcms2,
        [](LibraryOpener& opener, Lcms2Functions& call) { QN_LCMS2_FUNCTIONS(QN_RESOLVE_LIBRARY_FUNCTION) });
    return library;
}

void SetCodecLibraryFileForTests(CodecLibraryId library, std::string fileName)
{
    libraryFiles()[size_t(library)].fileName = std::move(fileName);
}
