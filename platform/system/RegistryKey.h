#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Registry roots and value types, as the suite names them.
using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

inline constexpr int REG_SZ = 1;
inline constexpr int REG_EXPAND_SZ = 2;
inline constexpr int REG_BINARY = 3;
inline constexpr int REG_DWORD = 4;

// One key of the registry, kept in the ini file "Registry.ini" under the
// user's configuration directory in place of the system registry. Each key
// is a section named by its root and path
// ("[HKEY_LOCAL_MACHINE\SOFTWARE\Brenvok\Tarkon\Setting]"); a subkey is a
// section whose name adds one more "\name"; values are typed lines:
//   Name=sz:text          a string (type 1)
//   Name=expand_sz:text   an expandable string (type 2, never expanded)
//   Name=hex:01,00,00,00  raw bytes (type 3)
//   Name=hex(N):..        bytes of type N (strings that a line cannot hold)
//   Name=dword:00000001   a 4-byte number (type 4, as other tools write it)
//   Name=123              a plain decimal, read as a 4-byte number
// "@" names the key's default value. Key paths and value names compare
// without regard to ASCII case, as the registry's do. Every operation reads
// (and writes) the file anew; the object holds no open key.
class CRegistryKey {
public:
    CRegistryKey();
    ~CRegistryKey();

    // The file that holds the keys (tests and callers with a settings folder
    // of their own set it); empty when there is no configuration directory.
    void SetFile(const std::string& path) { m_file = path; }
    const std::string& GetFile() const { return m_file; }

    bool Close();
    bool SetRoot(HKEY root);
    HKEY GetRoot() const { return m_root; }
    bool SetKey(const std::string& path, bool create);
    const std::string& GetKey() const { return m_path; }
    bool CreateKey(const std::string& path);
    bool KeyExists(const std::string& path) const { return KeyExists(path, m_root); }
    bool KeyExists(const std::string& path, HKEY root) const;
    bool DeleteKey(const std::string& path);
    bool DeleteValue(const std::string& name);
    bool ValueExists(const std::string& name) const;
    int GetDataType(const std::string& name) const;
    int GetDataSize(const std::string& name) const;
    int GetSubKeyCount() const;
    int GetValueCount() const;

    std::uint32_t GetDWORD(const std::string& name, std::uint32_t fallback) const;
    bool SetDWORD(const std::string& name, std::uint32_t value);
    double GetDouble(const std::string& name, double fallback) const;
    bool SetDouble(const std::string& name, double value);
    struct Record12 {
        std::uint32_t a = 0, b = 0, c = 0;
        bool operator==(const Record12&) const = default;
    };
    Record12 GetRecord12(const std::string& name, Record12 fallback) const;
    bool SetRecord12(const std::string& name, const Record12& value);
    std::string GetString(const std::string& name, const std::string& fallback) const;
    bool SetString(const std::string& name, const std::string& text);
    // The 60 bytes of a font description (the widgets' CLogFont converts).
    using FontBytes = std::array<std::uint8_t, 60>;
    bool GetFont(const std::string& name, FontBytes& font) const;
    bool SetFont(const std::string& name, const FontBytes& font);
    bool GetRecord8(const std::string& name, std::array<std::uint8_t, 8>& record) const;
    bool SetRecord8(const std::string& name, const std::array<std::uint8_t, 8>& record);
    bool GetRecord16(const std::string& name, std::array<std::uint8_t, 16>& record) const;
    bool SetRecord16(const std::string& name, const std::array<std::uint8_t, 16>& record);

    // A typed value as the file holds it, for the readers above.
    struct Value {
        int type = 0;
        std::string data; // the bytes; a string with its terminating zero
    };
    // The text of one value line's right-hand side read; false when it is
    // no value this class writes or reads.
    static bool DecodeValue(std::string_view text, Value& value);
    static std::string EncodeValue(const Value& value);

private:
    std::string Section(const std::string& path) const;
    bool ReadValue(const std::string& name, Value& value) const;
    bool WriteValue(const std::string& name, const Value& value);
    bool ReadBytes(const std::string& name, std::size_t size, std::string& bytes) const;

    std::string m_file;
    HKEY m_root = HKEY_CURRENT_USER;
    std::string m_path;
};
