/*
 * Keeps the scratch files of a fuzz process in one temporary directory and turns failed checks
 * into aborts. WorkDir creates the directory, and Path, WriteInput and the cleanup in Require go
 * through it. SvfScanBits stands apart: it works on the text alone and touches no file.
 */
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fuzz {

namespace {

struct Workspace {
    std::string path;
    Workspace()
    {
        // Memory-backed where the system has it: a target writes a file or
        // more for every input, and a disk would make that the bottleneck.
        // scripts/fuzz names a directory of the run, which it removes even
        // when a crash leaves this one behind.
        std::error_code ec;
        // A variable that is set but empty counts as unset; /dev/shm is then tried before the
        // system's temporary directory.
        const char* run = std::getenv("TARKON_FUZZ_TMP");
        const std::filesystem::path base =
            run != nullptr && *run != '\0'                                                        ? std::filesystem::path(run)
            : ::access("/dev/shm", W_OK) == 0 && std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                                              : std::filesystem::temp_directory_path();
        std::string pattern = (base / "tarkon-fuzz.XXXXXX").string();
        // mkdtemp replaces the X characters in the string itself, so pattern holds the real path
        // afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern;
    }
    ~Workspace()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace

const std::string& WorkDir()
{
    // The local static is built on the first call and destroyed at normal exit, which removes the
    // directory.
    static Workspace workspace;
    return workspace.path;
}

std::string Path(std::string_view name)
{
    return WorkDir() + "/" + std::string(name);
}

std::string WriteInput(std::string_view name, std::string_view bytes)
{
    const std::string path = Path(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the check below also catches a write that fails only
    // then.
    out.close();
    Require(!out.fail(), "the input file could not be written");
    return path;
}

std::string WriteInput(std::string_view name, const uint8_t* data, std::size_t size)
{
    return WriteInput(name, std::string_view(reinterpret_cast<const char*>(data), size));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const char* ProgramDir()
{
    return TARKON_BIN_DIR;
}

const char* SourceDir()
{
    return TARKON_SOURCE_DIR;
}

void Require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    // Only the variable's presence counts; even an empty value keeps the files.
    if (std::getenv("TARKON_FUZZ_KEEP") != nullptr) {
        // Replaying a failed check: the files that differ are what to look at.
        std::fprintf(stderr, "fuzz: files kept in %s\n", WorkDir().c_str());
    } else {
        std::error_code ec;
        std::filesystem::remove_all(WorkDir(), ec); // abort runs no destructors
    }
    std::abort();
}

namespace {

bool WordChar(char c)
{
    // The cast matters because isalnum is undefined for negative values, which a plain char from
    // arbitrary input can have.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsScanWord(std::string_view word)
{
    static const std::string_view kScans[] = {"SIR", "SDR", "HIR", "HDR", "TIR", "TDR", "LSDR"};
    // The sizes are compared first, so std::equal cannot run past the shorter name. Only the word
    // is folded to upper case, so the table must stay in capitals.
    for (std::string_view name : kScans)
        if (word.size() == name.size() && std::equal(word.begin(), word.end(), name.begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) == b;
            }))
            return true;
    return false;
}

} // namespace

// For example, "SDR 16 TDI(00); HIR 8;" gives 24 under a limit of 100. Once the sum exceeds the
// limit the scan stops, so a larger result says only that the limit was passed, not the full
// total.
unsigned long long SvfScanBits(std::string_view text, unsigned long long limit)
{
    unsigned long long bits = 0;
    for (std::size_t i = 0; i < text.size() && bits <= limit; ++i) {
        // Only the first character of a word goes on, so "XSDR 5" adds nothing.
        if (!WordChar(text[i]) || (i > 0 && WordChar(text[i - 1])))
            continue;
        std::size_t end = i;
        while (end < text.size() && WordChar(text[end]))
            ++end;
        const std::string_view word = text.substr(i, end - i);
        // Resumes after the word. The number read below moves only end, so its digits are visited
        // again as a word of their own and match no scan name.
        i = end - 1;
        if ((word.size() != 3 && word.size() != 4) || !IsScanWord(word))
            continue;
        while (end < text.size() &&
               (std::isspace(static_cast<unsigned char>(text[end])) || text[end] == '(' || text[end] == '+'))
            ++end;
        // Stays 0 when no digit follows, so such a word adds nothing.
        unsigned long long n = 0;
        // Stopping once n passes the limit keeps a long digit run from growing further: with a
        // limit of 100, "99999" stops at 999, which already ends the outer loop.
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) && n <= limit)
            n = n * 10 + static_cast<unsigned>(text[end++] - '0');
        bits += n;
    }
    return bits;
}

} // namespace fuzz
