#pragma once

#include <string>
#include <vector>

// An ini file (Tarkon's "Tarkon.ini", a stepper's fallback settings) held
// whole in memory: keys (sections) in the order they were first made, each
// with its values (name=value lines) in order. Names compare exactly: case and
// blanks count. A key with an empty name holds the values that stand
// before the first section line.
class CIniFile {
public:
    CIniFile();
    virtual ~CIniFile();

    void SetPath(const std::string& path) { m_path = path; }
    const std::string& GetPath() const { return m_path; }

    // Merges the file into memory: a value of a key and name already held
    // is overwritten, others are added. Lines may be of any length; empty
    // lines are skipped. There are no comment lines: ";x=1" is the value
    // ";x". A line without "=" is the value of the empty name, the line less
    // its first character. False when no file exists at the path (last
    // error kept) or it cannot be opened ("Unable to open ini file.").
    bool ReadFile();
    // Replaces the file with the whole memory image ("[key]", its
    // "name=value" lines, one empty line; keys without values are left
    // out; CR-LF line ends). False when it cannot be written: the file then
    // stays as it was and the last error says why.
    bool WriteFile();
    void Clear();

    // The value; empty when the key or the value is absent, and the last
    // error becomes "Unable to locate specified key." or "Unable to locate
    // specified value.".
    std::string GetValue(const std::string& keyName, const std::string& valueName);
    int GetIntValue(const std::string& keyName, const std::string& valueName);
    double GetFloatValue(const std::string& keyName, const std::string& valueName);

    // Sets the value; an absent key or value is made at the end when create
    // is set, else false and nothing changes.
    bool SetValue(const std::string& keyName, const std::string& valueName, const std::string& value,
                  bool create = true);
    bool SetIntValue(const std::string& keyName, const std::string& valueName, int value, bool create = true);
    bool SetFloatValue(const std::string& keyName, const std::string& valueName, double value, bool create = true);

    bool RemoveValue(const std::string& keyName, const std::string& valueName);
    bool RemoveKey(const std::string& keyName);

    int KeyCount() const { return static_cast<int>(m_keyNames.size()); }
    // -1 when the key is absent.
    int ValueCount(const std::string& keyName) const;
    int FindKey(const std::string& keyName) const;
    // -1 when keyIndex is -1 (or out of range) or the name is absent.
    int FindValue(int keyIndex, const std::string& valueName) const;

    const std::string& GetLastError() const { return m_error; }

private:
    struct Key {
        std::vector<std::string> names;
        std::vector<std::string> values;
    };

    std::string m_path;
    std::vector<std::string> m_keyNames;
    std::vector<Key> m_keys;
    std::string m_error;
};
