#pragma once

// Running the independent tools (icoutils, Pillow, MinGW binutils) that the
// conformance tests hold our files against.

#include "testutil/CheckedWrite.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace qn::test {

inline bool ToolPresent(const char* path)
{
    return std::filesystem::exists(path);
}

// Runs a shell command; its standard output goes into `output`. Returns the exit status.
inline int RunTool(const std::string& command, std::string* output = nullptr)
{
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return -1;
    std::array<char, 4096> buffer {};
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        if (output)
            output->append(buffer.data(), n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Quote(const std::filesystem::path& p)
{
    std::string s = "'";
    for (char c : p.string())
        s += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return s + "'";
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Throws when the file could not be written (see WriteFixture).
inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    WriteFixture(p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

inline constexpr const char* kPython = "/usr/bin/python3";
inline constexpr const char* kIcotool = "/usr/bin/icotool";
inline constexpr const char* kWrestool = "/usr/bin/wrestool";

// What icotool makes of an icon or cursor file: the PNG files of the images it
// extracts into `into` (made when missing), in the file's order, with what it
// says about the images it does not extract in `messages`.
inline std::vector<std::filesystem::path> IcotoolExtract(
    const std::filesystem::path& file, const std::filesystem::path& into, std::string* messages = nullptr)
{
    std::filesystem::create_directories(into);
    std::string said;
    RunTool("(" + std::string(kIcotool) + " -x -o " + Quote(into) + " " + Quote(file) + " 2>&1)", &said);
    if (messages)
        *messages += said;
    // Named <file>_<index>_<width>x<height>x<depth>.png, the index counting from 1.
    const std::string stem = file.stem().string() + "_";
    std::vector<std::pair<long, std::filesystem::path>> found;
    for (const auto& entry : std::filesystem::directory_iterator(into)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".png" && name.rfind(stem, 0) == 0)
            found.emplace_back(std::strtol(name.c_str() + stem.size(), nullptr, 10), entry.path());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> pngs;
    for (auto& f : found)
        pngs.push_back(std::move(f.second));
    return pngs;
}

// What wrestool and icotool make of an executable or icon library: per icon
// group (in the order of its names), the PNG files of the images icotool
// extracts from the icon file wrestool takes out.
inline std::vector<std::vector<std::filesystem::path>> ExtractIconGroups(
    const std::filesystem::path& file, const std::filesystem::path& into, std::string* messages = nullptr)
{
    const auto groups = into / "groups";
    std::filesystem::create_directories(groups);
    std::string said;
    RunTool("(" + std::string(kWrestool) + " -x --type=14 -o " + Quote(groups) + " " + Quote(file) + " 2>&1)",
        &said);
    if (messages)
        *messages += said;
    std::vector<std::filesystem::path> icons;
    for (const auto& entry : std::filesystem::directory_iterator(groups))
        icons.push_back(entry.path());
    std::sort(icons.begin(), icons.end());
    std::vector<std::vector<std::filesystem::path>> images;
    for (const auto& icon : icons)
        images.push_back(IcotoolExtract(icon, into / "images", messages));
    return images;
}

// Builds a PE executable holding the resources of `rcText` (its files named
// relative to `dir`) with the MinGW resource compiler and linker, without a
// C runtime. `machine` is "x86_64" or "i686". Returns the executable's path,
// or an empty path when the tools are missing; throws when they are there and
// no executable comes out, so that the test fails instead of skipping.
inline std::filesystem::path BuildPeWithResources(const std::filesystem::path& dir, const std::string& rcText,
    const std::string& machine, const std::string& name)
{
    const std::string windres = "/usr/bin/" + machine + "-w64-mingw32-windres";
    const std::string ld = "/usr/bin/" + machine + "-w64-mingw32-ld";
    if (!ToolPresent(windres.c_str()) || !ToolPresent(ld.c_str()))
        return {};
    const auto rc = dir / (name + ".rc");
    const auto obj = dir / (name + ".o");
    const auto exe = dir / (name + ".exe");
    WriteFixture(rc, rcText);
    // No C preprocessor is installed with binutils alone; the .rc needs none.
    const std::string cmd = "cd " + Quote(dir) + " && " + windres + " --preprocessor=cat " + Quote(rc)
        + " -O coff -o " + Quote(obj) + " && " + ld + " --entry 0 -nostdlib " + Quote(obj) + " -o "
        + Quote(exe);
    std::string said;
    if (RunTool("(" + cmd + ") 2>&1", &said) != 0 || !std::filesystem::is_regular_file(exe))
        throw std::runtime_error("the MinGW tools made no executable of " + rc.string() + ": " + said);
    return exe;
}

} // namespace qn::test
