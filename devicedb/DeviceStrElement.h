#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "base/BObject.h"

// One owned text of the device database. Absent (null) until set; setting a
// null text keeps the old one. The length is kept so that lookups can reject
// most candidates without looking at a single character.
class DeviceStrElement : public BObject {
public:
    DeviceStrElement() = default;
    // Copies the text; a copy is not watched (see RecordWatch.h).
    DeviceStrElement(const DeviceStrElement& other);
    DeviceStrElement& operator=(const DeviceStrElement& other);
    ~DeviceStrElement() override;

    // Null leaves the text unchanged; the holder's own text may be passed.
    void SetString(const char* text);
    // The text (borrowed, valid until the next SetString); null when never set.
    char* GetString() const { return m_set ? m_text.data() : nullptr; }

    bool IsSet() const { return m_set; }
    std::size_t Length() const { return m_text.size(); }
    const std::string& Text() const { return m_text; }

    // A lookup index holds this text (see RecordWatch.h).
    void MarkWatched() const { m_watched = true; }

private:
    void Changed() const;

    mutable std::string m_text;
    bool m_set = false;
    mutable bool m_watched = false;
};

// A list of owned texts, as a family's operations and a device's I/O names.
namespace devicedb {
using TextList = std::vector<std::unique_ptr<DeviceStrElement>>;

// Appends a copy of the text; null or empty adds nothing.
void AddText(TextList& list, const char* text);
// The items of a quoted list ("a" "b") take the place of the old texts; a
// null or empty text changes nothing. An item of blanks only ("  ") becomes
// an empty text.
void SetQuotedTexts(TextList& list, const char* text);
// Appends copies of all texts of source, empty ones included.
void CopyTexts(TextList& list, const TextList& source);
// The text at index (borrowed); null when out of range.
char* TextAt(const TextList& list, int index);
} // namespace devicedb
