#include "programs/promwright/app/Inifile.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/system/SettingsCheck.h"
#include "platform/filewriter/AtomicFile.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string Trim(const std::string& text)
{
    size_t b = 0;
    size_t e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

// Ends trimmed, every inner run of white space one blank.
std::string Simplify(const std::string& line)
{
    std::string out;
    bool blank = false;
    for (char c : Trim(line)) {
        if (IsBlank(c)) {
            blank = true;
            continue;
        }
        if (blank)
            out.push_back(' ');
        blank = false;
        out.push_back(c);
    }
    return out;
}

} // namespace

std::string InifileGroup::GetValue(const std::string& key, const std::string& def)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        it = m_entries.emplace(key, def).first;
    return it->second;
}

void InifileGroup::SetValue(const std::string& key, const std::string& value)
{
    m_entries[key] = value;
}

bool Inifile::Read()
{
    // Stamped before the read: a change during it shows as a changed file.
    const bkit::FileStamp stamp = bkit::FileStamp::Of(m_path);
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream text;
    text << in.rdbuf();
    ReadText(text.str());
    m_knownPath = m_path;
    m_knownText = text.str();
    m_knownStamp = stamp;
    return true;
}

void Inifile::ReadText(const std::string& text)
{
    m_groups.clear();
    InifileGroup* current = &AddGroup("");
    bool emptyGroupUsed = false;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        const std::string line = Simplify(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // The closing bracket goes only when it is there: a group line
            // without one keeps its whole name.
            std::string name = line.substr(1);
            if (!name.empty() && name.back() == ']')
                name.pop_back();
            current = &AddGroup(Trim(name));
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        // The blanks around "=" are the writer's; a hand-written line without
        // them keeps its whole key and value.
        current->SetValue(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
        if (current->GetName().empty())
            emptyGroupUsed = true;
    }
    if (!emptyGroupUsed) {
        auto it = m_groups.find("");
        if (it != m_groups.end() && it->second->GetEntries().empty())
            m_groups.erase(it);
    }
}

std::string Inifile::WrittenText() const
{
    std::string out;
    for (const auto& [name, group] : m_groups) {
        out += "[" + name + "]\r\n";
        for (const auto& [key, value] : group->GetEntries())
            out += key + " = " + value + "\r\n";
        out += "\r\n";
    }
    return out;
}

bool Inifile::Write() const
{
    if (m_path.empty()) {
        platform::SettingsCheck::NoteFailure("no settings file");
        return false;
    }
    const std::string text = WrittenText();
    // Each change of a setting writes the file: one that already holds the
    // text, as this one left it, is not replaced with the same again.
    if (m_knownPath == m_path && m_knownText == text && m_knownStamp.Same(bkit::FileStamp::Of(m_path)))
        return true;
    m_knownPath.clear();
    platform::AtomicFile file;
    const auto refused = [&] {
        platform::SettingsCheck::NoteFailure(file.GetError().empty() ? m_path + ": cannot be written" : file.GetError());
        return false;
    };
    // Promwright's own settings; any other file in use is still refused.
    if (!file.Open(m_path, bkit::WritePermit::Settings()))
        return refused();
    if (std::fwrite(text.data(), 1, text.size(), file.Stream()) != text.size())
        return refused();
    if (!file.Commit())
        return refused();
    m_knownPath = m_path;
    m_knownText = text;
    m_knownStamp = bkit::FileStamp::Of(m_path);
    return true;
}

std::string Inifile::GetValue(const std::string& group, const std::string& key, const std::string& def)
{
    return AddGroup(group).GetValue(key, def);
}

void Inifile::SetValue(const std::string& group, const std::string& key, const std::string& value)
{
    AddGroup(group).SetValue(key, value);
}

InifileGroup& Inifile::AddGroup(const std::string& name)
{
    auto it = m_groups.find(name);
    if (it == m_groups.end())
        it = m_groups.emplace(name, std::make_unique<InifileGroup>(name)).first;
    return *it->second;
}

const InifileGroup* Inifile::GetGroup(const std::string& name) const
{
    auto it = m_groups.find(name);
    return it == m_groups.end() ? nullptr : it->second.get();
}
