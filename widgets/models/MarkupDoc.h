#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The program's small HTML-like page mark-up, parsed into lines of styled
// runs for the formatted text control. Colours are 0x00BBGGRR.
using COLORREF = std::uint32_t;

struct CMarkupRun {
    enum Flags : std::uint32_t { AlignMask = 0x07, Center = 1, Right = 2, Left = 4, Bold = 0x10, Italic = 0x20,
                                 Underline = 0x40 };
    std::string m_strText;
    std::uint32_t m_nFlags = 0;
    std::int32_t m_nSize = 8;
    COLORREF m_crText = 0;
    std::string m_strFace; // empty: the page's face
};

struct CMarkupStyle {
    std::int32_t m_nSize = 8;
    std::uint32_t m_nFlags = 0;
    COLORREF m_crText = 0;
    std::string m_strFace;
};

struct CMarkupAttr {
    std::string name;
    std::string value;
};

// What the page reads from the system it is shown on: the current colour of
// a system colour index and the face name of a stock font.
struct MarkupSystem {
    std::function<COLORREF(int index)> sysColor;
    std::function<std::string(int stockFont)> stockFace;
    static MarkupSystem Defaults(); // fixed classic colours, "DejaVu Sans"
};

class CMarkupDoc {
public:
    using Line = std::vector<std::unique_ptr<CMarkupRun>>;

    explicit CMarkupDoc(MarkupSystem system = MarkupSystem::Defaults());

    // Always true; the page is what the text makes of it.
    bool Parse(std::string_view text);

    std::size_t GetLineCount() const { return m_lines.size(); }
    const Line& GetLine(std::size_t i) const { return *m_lines[i]; }
    COLORREF GetBackColor() const { return m_crBack; }
    const std::string& GetFace() const { return m_strFace; }

    // The value readers, open for the tests and the fuzz target.
    static bool ReadColor(std::string_view value, const MarkupSystem& system, COLORREF& colour);
    static std::string ReadFace(std::string_view value, const MarkupSystem& system);
    static std::int32_t ReadSize(std::string_view value);

    static constexpr int kColorWindow = 5;
    static constexpr int kColorWindowText = 8;
    static constexpr int kDefaultGuiFont = 17;

private:
    std::vector<std::unique_ptr<Line>> m_lines;
    COLORREF m_crBack = 0;
    std::string m_strFace;
    MarkupSystem m_system;
};

// The introduction page of the FPGA-loader setup (page 865).
std::string_view FpgaLoaderIntroductionPage();
