#include "platform/system/IniFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/system/SettingsCheck.h"
#include "platform/filewriter/AtomicFile.h"

CIniFile::CIniFile()
{
    Clear();
}

CIniFile::~CIniFile() = default;

void CIniFile::Clear()
{
    m_keyNames.clear();
    m_keys.clear();
}

bool CIniFile::ReadFile()
{
    struct stat st{};
    if (::stat(m_path.c_str(), &st) != 0)
        return false;
    std::ifstream in(m_path, std::ios::binary);
    if (!in || S_ISDIR(st.st_mode)) {
        m_error = "Unable to open ini file.";
        return false;
    }
    std::string keyName;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line.front() == '[' && line.back() == ']') {
            const std::size_t first = line.find_first_not_of('[');
            const std::size_t last = line.find_last_not_of(']');
            keyName = first == std::string::npos || last == std::string::npos || last < first
                          ? std::string()
                          : line.substr(first, last - first + 1);
            continue;
        }
        // Every other line is a value line, ";" and "#" ones too. Without "="
        // the name is empty and the value is the line less its first
        // character.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            SetValue(keyName, std::string(), line.substr(1), true);
        else
            SetValue(keyName, line.substr(0, eq), line.substr(eq + 1), true);
    }
    return true;
}

bool CIniFile::WriteFile()
{
    std::string text;
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        const Key& key = m_keys[k];
        if (key.names.empty())
            continue;
        text += "[" + m_keyNames[k] + "]\r\n";
        for (std::size_t v = 0; v < key.names.size(); ++v)
            text += key.names[v] + "=" + key.values[v] + "\r\n";
        text += "\r\n";
    }
    platform::AtomicFile out;
    if (!out.Open(m_path, bkit::WritePermit::Settings())) {
        m_error = "Unable to write ini file: " + out.GetError();
        platform::SettingsCheck::NoteFailure(m_error);
        return false;
    }
    if (std::fwrite(text.data(), 1, text.size(), out.Stream()) != text.size() || !out.Commit()) {
        m_error = "Unable to write ini file: " + (out.GetError().empty() ? m_path : out.GetError());
        out.Discard();
        platform::SettingsCheck::NoteFailure(m_error);
        return false;
    }
    return true;
}

std::string CIniFile::GetValue(const std::string& keyName, const std::string& valueName)
{
    const int k = FindKey(keyName);
    if (k < 0) {
        m_error = "Unable to locate specified key.";
        return {};
    }
    const int v = FindValue(k, valueName);
    if (v < 0) {
        m_error = "Unable to locate specified value.";
        return {};
    }
    return m_keys[static_cast<std::size_t>(k)].values[static_cast<std::size_t>(v)];
}

int CIniFile::GetIntValue(const std::string& keyName, const std::string& valueName)
{
    return std::atoi(GetValue(keyName, valueName).c_str());
}

double CIniFile::GetFloatValue(const std::string& keyName, const std::string& valueName)
{
    return std::atof(GetValue(keyName, valueName).c_str());
}

bool CIniFile::SetValue(const std::string& keyName, const std::string& valueName, const std::string& value,
                        bool create)
{
    int k = FindKey(keyName);
    if (k < 0) {
        if (!create)
            return false;
        m_keyNames.push_back(keyName);
        m_keys.emplace_back();
        k = KeyCount() - 1;
    }
    Key& key = m_keys[static_cast<std::size_t>(k)];
    int v = FindValue(k, valueName);
    if (v < 0) {
        if (!create)
            return false;
        key.names.push_back(valueName);
        key.values.emplace_back();
        v = static_cast<int>(key.names.size()) - 1;
    }
    key.values[static_cast<std::size_t>(v)] = value;
    return true;
}

bool CIniFile::SetIntValue(const std::string& keyName, const std::string& valueName, int value, bool create)
{
    return SetValue(keyName, valueName, std::to_string(value), create);
}

bool CIniFile::SetFloatValue(const std::string& keyName, const std::string& valueName, double value, bool create)
{
    char text[64];
    std::snprintf(text, sizeof text, "%e", value);
    return SetValue(keyName, valueName, text, create);
}

bool CIniFile::RemoveValue(const std::string& keyName, const std::string& valueName)
{
    const int k = FindKey(keyName);
    const int v = FindValue(k, valueName);
    if (v < 0)
        return false;
    Key& key = m_keys[static_cast<std::size_t>(k)];
    key.names.erase(key.names.begin() + v);
    key.values.erase(key.values.begin() + v);
    return true;
}

bool CIniFile::RemoveKey(const std::string& keyName)
{
    const int k = FindKey(keyName);
    if (k < 0)
        return false;
    m_keyNames.erase(m_keyNames.begin() + k);
    m_keys.erase(m_keys.begin() + k);
    return true;
}

int CIniFile::ValueCount(const std::string& keyName) const
{
    const int k = FindKey(keyName);
    return k < 0 ? -1 : static_cast<int>(m_keys[static_cast<std::size_t>(k)].names.size());
}

int CIniFile::FindKey(const std::string& keyName) const
{
    for (std::size_t i = 0; i < m_keyNames.size(); ++i) {
        if (m_keyNames[i] == keyName)
            return static_cast<int>(i);
    }
    return -1;
}

int CIniFile::FindValue(int keyIndex, const std::string& valueName) const
{
    if (keyIndex < 0 || keyIndex >= KeyCount())
        return -1;
    const Key& key = m_keys[static_cast<std::size_t>(keyIndex)];
    for (std::size_t i = 0; i < key.names.size(); ++i) {
        if (key.names[i] == valueName)
            return static_cast<int>(i);
    }
    return -1;
}
