// Language files: loading a large file, and looking texts up with keys in
// mixed case, the way windows ask for them. The settings file: loading one
// whose only key lies thousands of levels deep (refused past 512, in well
// under 50 ms), what the store then writes (never over 1 MB) and the load of
// that file at the next start. The INI store's comma lists: one line of
// 80,000 commas, as a language file from outside may hold, read by each list
// reader (well under 50 ms).

#include "CountedHeap.h"
#include "platform/ProgramPath.h"
#include "platform/SettingsStore.h"
#include "platform/SettingsTextFormat.h"
#include "support/IniFile.h"
#include "support/LanguageManager.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <new>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kTargetFileSize = 200 * 1024;
constexpr int kSections = 48;

struct Fixture
{
    std::filesystem::path folder;
    std::vector<std::pair<std::string, std::string>> keys; // section and key, in mixed case
    size_t fileSize = 0;

    Fixture()
    {
        folder = std::filesystem::temp_directory_path() / ("qn-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::vector<std::string> sections(kSections);
        for (int i = 0; i < kSections; ++i)
            sections[size_t(i)] = "[Section_" + std::to_string(i) + "]\n";
        std::mt19937 random(7);
        size_t total = 0;
        for (int n = 0; total < kTargetFileSize; ++n) {
            const int section = n % kSections;
            // Keys as the program uses them: control identifiers and named keys.
            std::string key = (n % 3 == 0) ? std::to_string(1000 + n) : "text_key_" + std::to_string(n);
            std::string line = key + "=Translated interface text number " + std::to_string(n)
                + (n % 10 == 0 ? "\\nsecond line" : "") + "\n";
            sections[size_t(section)] += line;
            total += line.size();
            keys.emplace_back("Section_" + std::to_string(section), key);
        }
        std::string text = "[Info]\nprogram=Quindel\nversion=900\nname=Bench\n";
        for (const auto& part : sections)
            text += part;
        fileSize = text.size();
        std::ofstream(folder / "bench.lng", std::ios::binary) << text;
        for (auto& [section, key] : keys) {
            for (size_t i = 0; i < section.size(); ++i)
                if (random() % 2)
                    section[i] = char(std::toupper(static_cast<unsigned char>(section[i])));
            for (size_t i = 0; i < key.size(); ++i)
                if (random() % 2)
                    key[i] = char(std::toupper(static_cast<unsigned char>(key[i])));
        }
        std::shuffle(keys.begin(), keys.end(), random);
        SetProgramFolder(folder);
    }
    ~Fixture()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_LoadLanguageFile(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        CLanguageManager manager("Quindel", 840);
        benchmark::DoNotOptimize(manager.SelectLanguage("Bench"));
    }
    state.counters["file_KB"] = double(f.fileSize) / 1024.0;
    state.counters["keys"] = double(f.keys.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.fileSize));
}
BENCHMARK(BM_LoadLanguageFile)->Unit(benchmark::kMillisecond);

// One iteration is 1,000,000 lookups that all find their text.
void BM_MillionLookups(benchmark::State& state)
{
    Fixture& f = fixture();
    CLanguageManager manager("Quindel", 840);
    manager.SelectLanguage("Bench");
    constexpr int kLookups = 1000000;
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        size_t total = 0;
        for (int i = 0; i < kLookups; ++i) {
            const auto& [section, key] = f.keys[size_t(i) % f.keys.size()];
            total += manager.LookupText(section, key, "default").size();
        }
        allocations += g_allocations.load() - before;
        benchmark::DoNotOptimize(total);
    }
    state.counters["ns_per_lookup"] = benchmark::Counter(double(kLookups) * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Each result longer than the string's inline buffer is one allocation: the returned text itself.
    state.counters["allocs_per_lookup"]
        = double(allocations) / (double(kLookups) * double(state.iterations()));
}
BENCHMARK(BM_MillionLookups)->Unit(benchmark::kMillisecond);

// Short texts (button captions) fit the returned string's inline buffer: no allocation at all.
void BM_MillionLookupsShortTexts(benchmark::State& state)
{
    Fixture& f = fixture();
    std::ofstream(f.folder / "short.lng", std::ios::binary)
        << "[Info]\nprogram=Quindel\nversion=900\nname=Short\n"
           "[Msg]\nok=OK\nyes=Ja\nno=Nein\ncancel=Abbrechen\n";
    CLanguageManager manager("Quindel", 840);
    manager.SelectLanguage("Short");
    const std::pair<const char*, const char*> keys[]
        = { { "MSG", "Ok" }, { "msg", "YES" }, { "Msg", "no" }, { "mSg", "Cancel" } };
    constexpr int kLookups = 1000000;
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        size_t total = 0;
        for (int i = 0; i < kLookups; ++i)
            total += manager.LookupText(keys[i & 3].first, keys[i & 3].second, "x").size();
        allocations += g_allocations.load() - before;
        benchmark::DoNotOptimize(total);
    }
    state.counters["ns_per_lookup"] = benchmark::Counter(double(kLookups) * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_lookup"]
        = double(allocations) / (double(kLookups) * double(state.iterations()));
}
BENCHMARK(BM_MillionLookupsShortTexts)->Unit(benchmark::kMillisecond);

// A settings file whose one key lies `depth` levels below the root, one letter a level.
std::string deepKeyText(int depth)
{
    std::string text = std::string(kSettingsTextHeader) + "\n\n[HKEY_CURRENT_USER";
    for (int i = 0; i < depth; ++i)
        text += "\\k";
    text += "]\n\"v\"=dword:00000001\n\n" + std::string(kSettingsTextTrailer) + "\n";
    return text;
}

struct SettingsFolder
{
    std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("qn-settings-bench-" + std::to_string(::getpid()));
    std::filesystem::path file = folder / SettingsStore::kFileName;
    SettingsFolder() { std::filesystem::create_directories(folder); }
    ~SettingsFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // A refused file is set aside beside it: each run starts from an empty folder.
    void write(const std::string& text) const
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        std::filesystem::create_directories(folder);
        std::ofstream(file, std::ios::binary) << text;
    }
};

// Loads the file with the deep key (refused or read), then stores one value:
// written_KB is the file the store then writes, peak_MB the most heap the load held.
void BM_SettingsDeepKeyLoad(benchmark::State& state)
{
    const std::string text = deepKeyText(int(state.range(0)));
    SettingsFolder folder;
    SettingsStore store;
    for (auto _ : state) {
        state.PauseTiming();
        folder.write(text);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.Open(folder.file).status);
    }
    folder.write(text);
    SettingsStore fresh;
    bool loaded = false;
    state.counters["peak_MB"] = peakMegabytes(
        [&] { loaded = fresh.Open(folder.file).status == SettingsLoadResult::Status::Loaded; });
    const uint8_t one[4] = { 1, 0, 0, 0 };
    fresh.SetValue(fresh.Root(), "stored", REG_DWORD, one);
    state.counters["file_KB"] = double(text.size()) / 1024.0;
    state.counters["written_KB"] = double(std::filesystem::file_size(folder.file)) / 1024.0;
    state.counters["refused"] = loaded ? 0 : 1;
}
BENCHMARK(BM_SettingsDeepKeyLoad)->Arg(512)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The next start: loading what the store wrote after the deep key's file.
void BM_SettingsDeepKeyNextStart(benchmark::State& state)
{
    SettingsFolder folder;
    SettingsStore store;
    folder.write(deepKeyText(int(state.range(0))));
    store.Open(folder.file);
    const uint8_t one[4] = { 1, 0, 0, 0 };
    store.SetValue(store.Root(), "stored", REG_DWORD, one);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.Open(folder.file).status);
    state.counters["file_KB"] = double(std::filesystem::file_size(folder.file)) / 1024.0;
}
BENCHMARK(BM_SettingsDeepKeyNextStart)
    ->Arg(512)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

// One iteration reads one 80,000-comma value through the list reader of the argument:
// strings, ints, doubles, floats.
void BM_IniCommaList(benchmark::State& state)
{
    constexpr size_t kCommas = 80000;
    CIniFile ini;
    ini.Parse("[S]\nlist=" + std::string(kCommas, ',') + "\n", true, false);
    std::vector<std::string> strings;
    std::vector<int> ints;
    std::vector<double> doubles;
    std::vector<float> floats;
    int fields = 0;
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            fields = ini.GetStringList("S", "list", strings, true);
            break;
        case 1:
            fields = ini.GetIntList("S", "list", ints, true);
            break;
        case 2:
            fields = ini.GetDoubleList("S", "list", doubles, true);
            break;
        default:
            fields = ini.GetFloatList("S", "list", floats, true);
        }
        benchmark::DoNotOptimize(fields);
    }
    if (size_t(fields) != kCommas + 1)
        state.SkipWithError("the list did not have every field");
    state.counters["fields"] = double(fields);
}
BENCHMARK(BM_IniCommaList)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace
