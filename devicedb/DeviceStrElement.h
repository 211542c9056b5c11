#pragma once

#include <cstddef>
#include <string>

#include "base/BObject.h"

// One owned text of the device database. Absent (null) until set; setting a
// null text keeps the old one. The length is kept so that lookups can reject
// most candidates without looking at a single character.
class DeviceStrElement : public BObject {
public:
    DeviceStrElement() = default;
    DeviceStrElement(const DeviceStrElement& other) = default;
    DeviceStrElement& operator=(const DeviceStrElement& other) = default;
    ~DeviceStrElement() override;

    // Null leaves the text unchanged; the holder's own text may be passed.
    void SetString(const char* text);
    // The text (borrowed, valid until the next SetString); null when never set.
    char* GetString() const { return m_set ? m_text.data() : nullptr; }

    bool IsSet() const { return m_set; }
    std::size_t Length() const { return m_text.size(); }
    const std::string& Text() const { return m_text; }

private:
    mutable std::string m_text;
    bool m_set = false;
};
