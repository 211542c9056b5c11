#include "rules/PartLists.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

#include "devicedb/TextLists.h"

namespace rules {

namespace {

std::string_view Trim(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

bool PartLists::Load(const std::string& path)
{
    m_lists.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    Parse(text.str());
    return true;
}

void PartLists::Parse(std::string_view text)
{
    m_lists.clear();
    std::vector<std::string>* open = nullptr;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
            open = &m_lists[std::string(Trim(line.substr(1, line.size() - 2)))];
            continue;
        }
        // Entries before the first list heading belong to no list.
        if (open != nullptr)
            open->emplace_back(line);
    }
}

const std::vector<std::string>& PartLists::Entries(std::string_view list) const
{
    static const std::vector<std::string> none;
    const auto it = m_lists.find(list);
    return it == m_lists.end() ? none : it->second;
}

bool PartLists::Contains(std::string_view list, const char* name) const
{
    if (name == nullptr)
        return false;
    for (const std::string& entry : Entries(list))
        if (devicedb::EqualsNoCase(entry, name))
            return true;
    return false;
}

std::string PartLists::InstalledPath()
{
    std::string exe(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= exe.size())
        return "PartLists.txt";
    exe.resize(static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    return exe.substr(0, slash + 1) + "PartLists.txt";
}

const PartLists& PartLists::Installed()
{
    static const PartLists lists = [] {
        PartLists l;
        l.Load(InstalledPath());
        return l;
    }();
    return lists;
}

} // namespace rules
