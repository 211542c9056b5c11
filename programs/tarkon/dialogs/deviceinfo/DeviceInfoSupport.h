#pragma once

#include <strings.h>

#include <string>

#include "devicedb/DeviceList.h"

// Small helpers the Device Information dialog's sources share.
namespace dialogs::deviceinfo {

// The older in-system-programming interface of a device or a chain.
inline constexpr const char* kZev = "ZEV";
inline constexpr const char* kCreator = "Tarkon(R) System v18.0.2";

// A text of the records; "" for none.
inline std::string Str(const char* text) { return text ? text : ""; }

// The device a dialog's name means: the database's device of that code
// name, or else the one of that name (a chain read from a file shows names).
inline DeviceInfo* DeviceByCodeOrName(const DeviceList* db, const std::string& name)
{
    if (!db || name.empty())
        return nullptr;
    if (DeviceInfo* device = db->GetDeviceWithCodeName(name.c_str()))
        return device;
    return db->GetDeviceWithName(name.c_str());
}

// Whether text holds part, letter case ignored.
inline bool ContainsNoCase(const std::string& text, const std::string& part)
{
    if (part.size() > text.size())
        return false;
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
        if (::strncasecmp(text.c_str() + i, part.c_str(), part.size()) == 0)
            return true;
    return false;
}

inline std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace dialogs::deviceinfo
