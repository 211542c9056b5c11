/*
 * Collects action names from STAPL text by scanning it line by line, without parsing the language.
 * The file reader loads everything into memory and hands it to the text scanner, so both follow
 * the same matching rules.
 */
#include "programs/kestrad/engine/StaplActions.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace kestrad {

namespace {

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::vector<std::string> StaplActionNames(std::string_view text)
{
    std::vector<std::string> actions;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        // A line is read whole, however long, so that no statement is split.
        line.assign(text.substr(start, end - start));
        start = end + 1;
        for (char& c : line)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::size_t word = line.find("ACTION");
        if (word == std::string::npos)
            continue;
        // The search starts behind the six letters of "ACTION", so the length taken below cannot
        // go negative. "Action erase = init;" yields "ERASE".
        const std::size_t equals = line.find('=', word + 6);
        if (equals == std::string::npos)
            continue;
        actions.emplace_back(Trim(std::string_view(line).substr(word + 6, equals - word - 6)));
    }
    return actions;
}

bool ReadStaplActions(const std::string& path, std::vector<std::string>& actions)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return false;
    // An empty file gives an empty list and true; the caller's list is replaced only after a good
    // read.
    actions = StaplActionNames(text.str());
    return true;
}

} // namespace kestrad
