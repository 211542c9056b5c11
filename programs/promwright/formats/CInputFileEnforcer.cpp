#include "programs/promwright/formats/CInputFileEnforcer.h"

#include <algorithm>
#include <cctype>

#include "programs/promwright/formats/CFGBase.h"

CFGBase::~CFGBase() = default;
void CFGBase::OnSettingChanged(CSettings*) {}

void CFGBase::GetDefaultOperationList(std::vector<std::string>& list)
{
    list.push_back("Program");
    list.push_back("Read");
    list.push_back("Read_Mask");
}

namespace {

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

} // namespace

void GetFileExtension(const std::string& name, std::string& ext)
{
    ext.clear();
    const size_t dot = name.rfind('.');
    // A dot inside a folder name is no extension.
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos)
        return;
    const size_t first = name.find_first_not_of(" \t\r\n", dot);
    const size_t last = name.find_last_not_of(" \t\r\n");
    // Only the ends are trimmed: a blank inside belongs to the extension.
    ext = name.substr(first, last - first + 1);
}

std::string LowerFileExtension(const std::string& name)
{
    std::string ext;
    GetFileExtension(name, ext);
    return Lower(ext);
}

std::string WithoutExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name.find('/', dot) != std::string::npos)
        return name;
    return name.substr(0, dot);
}

void CInputFileEnforcer::Clear()
{
    m_types.clear();
    m_max = 0;
}

void CInputFileEnforcer::AddFileType(int count, const char* ext, const char* ext2)
{
    FileType t{{}, count};
    if (ext)
        t.extensions.push_back(Lower(ext));
    if (ext2)
        t.extensions.push_back(Lower(ext2));
    m_types.push_back(t);
    m_max += count;
}

int CInputFileEnforcer::GetExtensionCount() const
{
    int n = 0;
    for (const FileType& t : m_types)
        n += static_cast<int>(t.extensions.size());
    return n;
}

const char* CInputFileEnforcer::GetExtension(int index) const
{
    if (index < 0)
        return nullptr;
    for (const FileType& t : m_types) {
        if (index < static_cast<int>(t.extensions.size()))
            return t.extensions[index].c_str();
        index -= static_cast<int>(t.extensions.size());
    }
    return nullptr;
}

const CInputFileEnforcer::FileType* CInputFileEnforcer::TypeOf(const std::string& ext) const
{
    for (const FileType& t : m_types)
        for (const std::string& e : t.extensions)
            if (Lower(e) == ext)
                return &t;
    return nullptr;
}

bool CInputFileEnforcer::IsSupportedFile(const std::string& path) const
{
    const std::string ext = LowerFileExtension(path);
    return !ext.empty() && TypeOf(ext) != nullptr;
}

bool CInputFileEnforcer::HasRoomFor(const std::string& path, const std::vector<std::string>& present) const
{
    const std::string ext = LowerFileExtension(path);
    // Any type of that extension with room will do: two types may share one.
    for (const FileType& t : m_types) {
        if (std::find(t.extensions.begin(), t.extensions.end(), ext) == t.extensions.end())
            continue;
        int used = 0;
        for (const std::string& p : present) {
            const std::string e = LowerFileExtension(p);
            used += static_cast<int>(std::count(t.extensions.begin(), t.extensions.end(), e));
        }
        if (used < t.count)
            return true;
    }
    return false;
}

void CInputFileEnforcer::GetFileFilter(std::string& filter) const
{
    filter = "Data File (";
    bool first = true;
    for (const FileType& t : m_types)
        for (const std::string& e : t.extensions) {
            if (!first)
                filter += "; ";
            filter += "*" + e;
            first = false;
        }
    filter += ")";
}
