#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

// The user's settings: ini files ("[Section]" lines and "Key=Value" lines;
// ';' and '#' start comment lines) under the user's configuration directory,
// in place of the registry and the profile. Section and key names compare
// without regard to ASCII case, as profile names do. A missing or unreadable
// file is simply empty, so every getter falls back to its default.
class Settings {
public:
    Settings() = default;

    // $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config;
    // empty when neither is known.
    static std::string ConfigDirectory();
    // $XDG_STATE_HOME when it is an absolute path, else $HOME/.local/state;
    // empty when neither is known.
    static std::string StateDirectory();
    // The suite's working folder (logs, scratch files) by the settings of
    // the profile at profilePath: its "Working Directory" of [Directory];
    // when that is empty, DefaultWorkingDirectory.
    static std::string WorkingDirectory(const std::string& profilePath, const std::string& programDir);
    // The working folder when the profile names none: "tarkon" (made 0700)
    // under the state directory, the user's own; the program's folder only
    // when there is no state directory or it cannot be made.
    static std::string DefaultWorkingDirectory(const std::string& programDir);
    // <configuration directory>/tarkon/<name>; empty without a directory.
    static std::string UserFile(const std::string& name = "Tarkon.ini");
    // The settings of UserFile(name).
    static Settings ForUser(const std::string& name = "Tarkon.ini");

    // Writes one value into the ini file at path, as a profile is written:
    // the first "key=" line of the section (names compared as the reader
    // compares them) takes the new value, or the key is added at the end of
    // the section's first block, or the section at the end of the file;
    // every other line stays as it was. Line breaks in value become blanks.
    // The folder is created when missing; the file is replaced atomically
    // under an advisory lock on "<path>.lock", so writers in several
    // processes never lose each other's values, and left alone when it
    // already holds the text. False, with a reason in error and the file
    // unchanged, when it cannot be written (or read first), or when a name
    // is empty or holds '=', '[', ']' or a line break.
    static bool WriteValue(const std::string& path, std::string_view section, std::string_view key,
                           std::string_view value, std::string* error = nullptr);

    // A read-modify-write of one file that parallel processes never break:
    // the file's lock is held from the read of its values until the values
    // that change returns have been written. change gets the values as they
    // stand (none when the file is missing) and returns the values to
    // write, in order, each as WriteValue writes it; the file is replaced
    // once, and not at all when it holds them already. False, with a reason
    // in error and the file unchanged, when it cannot be written or a name
    // cannot stand in it.
    struct Value {
        std::string section;
        std::string key;
        std::string value;
    };
    static bool UpdateValues(const std::string& path, const std::function<std::vector<Value>(const Settings&)>& change,
                             std::string* error = nullptr);

    // A read-modify-write of the whole text of one file, under the same lock
    // and atomic replacement as WriteValue: change gets the text as it
    // stands (empty when the file is missing) and edits it; false from
    // change, or a text left as it was, writes nothing. False, with a reason
    // in error, when the file cannot be locked, read or written, or when
    // change refuses.
    static bool RewriteFile(const std::string& path, const std::function<bool(std::string& text)>& change,
                            std::string* error = nullptr);

    // Replaces the held values with those of the file; false when it cannot
    // be read (nothing is held then).
    bool Load(const std::string& path);
    // The same from text already in memory.
    void Parse(std::string_view text);

    bool Has(std::string_view section, std::string_view key) const;
    // The raw text of a value (trimmed); none when absent.
    std::optional<std::string> GetText(std::string_view section, std::string_view key) const;

    // A typed value: std::string, bool (1/0, true/false, yes/no, on/off),
    // integers (decimal, or hexadecimal with 0x) or floating point (a point
    // as separator whatever the locale). A missing value, or one that does
    // not parse or fit in T, gives fallback.
    template <class T>
    T Get(std::string_view section, std::string_view key, T fallback) const
    {
        const std::optional<std::string> text = GetText(section, key);
        if (!text)
            return fallback;
        if constexpr (std::is_same_v<T, std::string>) {
            return *text;
        } else if constexpr (std::is_same_v<T, bool>) {
            return ParseBool(*text).value_or(fallback);
        } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
            const std::optional<std::int64_t> v = ParseSigned(*text);
            if (!v || *v < static_cast<std::int64_t>(std::numeric_limits<T>::min())
                || *v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
                return fallback;
            return static_cast<T>(*v);
        } else if constexpr (std::is_integral_v<T>) {
            const std::optional<std::uint64_t> v = ParseUnsigned(*text);
            if (!v || *v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                return fallback;
            return static_cast<T>(*v);
        } else {
            static_assert(std::is_floating_point_v<T>, "unsupported settings type");
            const std::optional<double> v = ParseDouble(*text);
            if (!v || *v < -static_cast<double>(std::numeric_limits<T>::max())
                || *v > static_cast<double>(std::numeric_limits<T>::max()))
                return fallback;
            return static_cast<T>(*v);
        }
    }
    std::string Get(std::string_view section, std::string_view key, const char* fallback) const
    {
        return Get<std::string>(section, key, fallback ? fallback : "");
    }

    // The whole text is the value: no blanks around it, nothing after it.
    static std::optional<bool> ParseBool(const std::string& text);
    static std::optional<std::int64_t> ParseSigned(const std::string& text);
    static std::optional<std::uint64_t> ParseUnsigned(const std::string& text);
    static std::optional<double> ParseDouble(const std::string& text);

private:
    static std::string Key(std::string_view section, std::string_view key);

    std::map<std::string, std::string> m_values; // "section\nkey", lower case
};

} // namespace platform
