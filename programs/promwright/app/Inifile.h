#pragma once

#include <map>
#include <memory>
#include <string>

#include "base/FileStamp.h"

// One "[name]" group of the program's ini file: its entries ordered by key.
class InifileGroup {
public:
    explicit InifileGroup(std::string name) : m_name(std::move(name)) {}
    virtual ~InifileGroup() = default;

    const std::string& GetName() const { return m_name; }
    const std::map<std::string, std::string>& GetEntries() const { return m_entries; }
    // The stored value; a missing key is stored with the default first.
    std::string GetValue(const std::string& key, const std::string& def);
    void SetValue(const std::string& key, const std::string& value);

private:
    std::string m_name;
    std::map<std::string, std::string> m_entries;
};

// The program's few persistent settings, held whole in memory, written back
// whole when one changes. Reading a missing setting stores its default, so
// the next write records every setting in use.
class Inifile {
public:
    Inifile() = default;
    Inifile(const Inifile&) = delete;
    Inifile& operator=(const Inifile&) = delete;
    virtual ~Inifile() = default;

    void SetPath(const std::string& path) { m_path = path; }
    const std::string& GetPath() const { return m_path; }

    // False (contents unchanged) when the file cannot be opened.
    bool Read();
    // The same reading from a text in memory (the fuzz target's way in).
    void ReadText(const std::string& text);
    // Replaces the file atomically; false when it cannot be written. A file
    // that still holds, untouched, the text this one read or wrote last is
    // left as it is.
    bool Write() const;
    std::string WrittenText() const;

    std::string GetValue(const std::string& group, const std::string& key, const std::string& def);
    void SetValue(const std::string& group, const std::string& key, const std::string& value);
    InifileGroup& AddGroup(const std::string& name);
    const InifileGroup* GetGroup(const std::string& name) const;
    void Clear() { m_groups.clear(); }

private:
    std::map<std::string, std::unique_ptr<InifileGroup>> m_groups;
    std::string m_path;
    // The file as this one last read or wrote it.
    mutable std::string m_knownPath;
    mutable std::string m_knownText;
    mutable bkit::FileStamp m_knownStamp;
};
