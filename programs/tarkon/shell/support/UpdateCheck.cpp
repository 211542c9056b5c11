/*
 * Reads the update server's version file and decides whether it offers something later than the
 * running program. ParseVersionFile picks its pair of keys by the running version, takes both
 * values with Value and refuses an installer name that is more than a bare file name.
 * IsNewerVersion splits two versions at the dots with Parts and lets the first differing part
 * decide. The functions work on their arguments alone and keep no state.
 */
#include "programs/tarkon/shell/support/UpdateCheck.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace tarkon {
namespace {

constexpr std::size_t kMaxValue = 259;

bool Value(const std::string& text, const char* key, std::string& value)
{
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return false;
    // The search for the quote starts at the key and may run past blanks or line ends. A missing
    // opening quote is passed on as npos, so one test below covers both quotes.
    const std::size_t open = text.find('"', at);
    const std::size_t close = open == std::string::npos ? open : text.find('"', open + 1);
    if (close == std::string::npos || close - open - 1 > kMaxValue)
        return false;
    value = text.substr(open + 1, close - open - 1);
    return true;
}

std::vector<std::string> Parts(const std::string& v)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // <= keeps an empty last part: "1.2." gives "1", "2" and "", and an empty text gives one empty
    // part.
    while (start <= v.size()) {
        const std::size_t dot = std::min(v.find('.', start), v.size());
        parts.push_back(v.substr(start, dot - start));
        start = dot + 1;
    }
    return parts;
}

bool AllDigits(const std::string& s)
{
    // Nine digits at most fit a 32-bit long, so atol cannot overflow; longer parts are compared as
    // text.
    if (s.empty() || s.size() > 9)
        return false;
    for (const char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(" \t\r\n");
    const std::size_t b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

} // namespace

bool ParseVersionFile(const std::string& text, const std::string& runningVersion, AvailableVersion& available)
{
    const bool engineering = runningVersion.find("Eng") != std::string::npos;
    AvailableVersion found;
    if (!Value(text, engineering ? "Engineer:" : "Version:", found.version) ||
        !Value(text, engineering ? "EngFile:" : "Filename:", found.installer))
        return false;
    found.version = Trim(found.version);
    const std::string& name = found.installer;
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    // Assigned after the last check, so available keeps its old value when the result is false.
    available = found;
    return true;
}

bool IsNewerVersion(const std::string& running, const std::string& available)
{
    const std::vector<std::string> a = Parts(Trim(running)), b = Parts(Trim(available));
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        // A missing part counts as 0, so "1.2" and "1.2.0" are equal. "5.9" against "5.10"
        // compares 9 with 10 and finds the second newer, where text order would not.
        const std::string x = i < a.size() ? a[i] : "0";
        const std::string y = i < b.size() ? b[i] : "0";
        if (AllDigits(x) && AllDigits(y)) {
            const long nx = std::atol(x.c_str()), ny = std::atol(y.c_str());
            if (nx != ny)
                return nx < ny;
            continue;
        }
        const std::string lx = Lower(x), ly = Lower(y);
        if (lx != ly)
            return lx < ly;
    }
    return false;
}

bool OffersAutoUpdate(const std::string& runningVersion)
{
    for (const char* word : {"Eng", "Alpha", "Beta"})
        if (runningVersion.find(word) != std::string::npos)
            return true;
    return false;
}

} // namespace tarkon
