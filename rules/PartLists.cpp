#include "rules/PartLists.h"


#include "base/BFile.h"
#include "base/Blanks.h"
#include "devicedb/TextLists.h"
#include "platform/system/OwnPath.h"

namespace rules {

bool PartLists::Load(const std::string& path)
{
    m_lists.clear();
    std::string text;
    if (!bkit::ReadWholeFile(path, text))
        return false;
    Parse(text);
    return true;
}

void PartLists::Parse(std::string_view text)
{
    m_lists.clear();
    std::vector<std::string>* open = nullptr;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = bkit::TrimSpace(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
            open = &m_lists[std::string(bkit::TrimSpace(line.substr(1, line.size() - 2)))];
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
    const std::string exe = platform::OwnExecutablePath();
    const std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return "PartLists.txt";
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
