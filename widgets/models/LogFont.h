#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A font described field by field (the logical-font layout of the suite's
// font records); the Qt widgets realise it as a QFont. The face name may be
// of any length; the 60-byte record keeps its first 31 characters.
struct LogFontDescription {
    std::int32_t height = -10;
    std::int32_t width = 0;
    std::int32_t escapement = 0;  // tenths of a degree
    std::int32_t orientation = 0;
    std::int32_t weight = 0;      // 0 the default weight
    std::uint8_t italic = 0, underline = 0, strikeOut = 0;
    std::uint8_t charSet = 1;
    std::uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    std::string faceName = "Ms Sans Serif";

    std::array<std::uint8_t, 60> ToBytes() const;
    static LogFontDescription FromBytes(const std::array<std::uint8_t, 60>& bytes);
    bool operator==(const LogFontDescription&) const = default;
};

class CLogFont {
public:
    void SetHeight(std::int32_t v) { m_desc.height = v; }
    void SetWidth(std::int32_t v) { m_desc.width = v; }
    void SetEscapement(std::int32_t v) { m_desc.escapement = v; }
    void SetOrientation(std::int32_t v) { m_desc.orientation = v; }
    void SetBold(bool bold) { m_desc.weight = bold ? 700 : 400; }
    void SetItalic(std::uint8_t v) { m_desc.italic = v; }
    void SetUnderline(std::uint8_t v) { m_desc.underline = v; }
    void SetStrikeOut(std::uint8_t v) { m_desc.strikeOut = v; }
    void SetFaceName(const std::string& name) { m_desc.faceName = name; }
    // The height in logical units that a point size (tenths of a point)
    // has on a screen of that many pixels per inch.
    void SetPointSize(int tenthsOfPoint, int dpi);
    const LogFontDescription& Description() const { return m_desc; }
    LogFontDescription& Description() { return m_desc; }

private:
    LogFontDescription m_desc;
};

// A string array that finds its strings.
class CStringArrayEx : public std::vector<std::string> {
public:
    // The index of the first element equal to text (case counts); -1.
    int Find(const std::string& text) const;
};

// The document template whose resource id picks the tool bar of the
// active document.
class CMultiDocTemplateEx {
public:
    explicit CMultiDocTemplateEx(unsigned resourceId) : m_id(resourceId) {}
    unsigned GetResourceID() const { return m_id; }

private:
    unsigned m_id;
};
