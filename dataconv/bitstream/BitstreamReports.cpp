#include "dataconv/bitstream/BitstreamReports.h"

#include <algorithm>
#include <cstdio>

#include "base/Blanks.h"
#include "bitstream/XFPBitstreamModel.h"
#include "dataconv/jedec/JedecSupport.h"

namespace bitconv {

namespace {

bool IsDataFrame(const XFPFrameModel& frame)
{
    return frame.FrameName() == "Data Frame";
}

void AppendByte(std::string& out, unsigned char b, Form form)
{
    if (form == Form::kText) {
        for (int k = 7; k >= 0; --k)
            out += (b >> k) & 1 ? '1' : '0';
        return;
    }
    char text[4];
    std::snprintf(text, sizeof text, "%.2X", b);
    out += text;
}

std::string Content(const XFPFrameComponentModel& c, Form form)
{
    std::string out;
    for (unsigned char b : c.GetData())
        AppendByte(out, b, form);
    return out;
}

// Every bit (text) or byte (binary) of the component as missing: counted.
std::string Missing(const XFPFrameComponentModel& c, Form form, long& differences)
{
    const std::size_t n = c.GetData().size();
    differences += static_cast<long>(form == Form::kText ? n * 8 : n);
    return form == Form::kText ? std::string(n * 8, 'x') : std::string(n * 2, 'x');
}

// The component as it stands, every bit or byte counted.
std::string Extra(const XFPFrameComponentModel& c, Form form, long& differences)
{
    const std::size_t n = c.GetData().size();
    differences += static_cast<long>(form == Form::kText ? n * 8 : n);
    return Content(c, form);
}

// The walk of one report: the counters of rows and differences.
class Comparison {
public:
    Comparison(const XFPBitstreamModel& a, const XFPBitstreamModel& b, const XFPBitstreamModel* mask, Form form)
        : m_a(a), m_b(b), m_mask(mask), m_form(form)
    {
    }
    long Run(std::string& out);

private:
    std::string Heading(const XFPFrameModel& frame, int& counter) const;
    std::string Components(const XFPFrameModel& frame, bool brackets) const;
    std::string Compare(const XFPFrameComponentModel* a, const XFPFrameComponentModel* b,
                        const XFPFrameComponentModel* m);
    // The mask's bit i of byte `index`; a mask that does not reach there compares the bit.
    static bool MaskBit(const XFPFrameComponentModel* m, std::size_t index, int bit)
    {
        return !m || index >= m->GetData().size() || ((m->GetData()[index] >> bit) & 1);
    }
    const XFPFrameModel* MaskFrame(int j) const { return m_mask ? m_mask->GetFrame(j) : nullptr; }

    const XFPBitstreamModel& m_a;
    const XFPBitstreamModel& m_b;
    const XFPBitstreamModel* m_mask;
    Form m_form;
    int m_rowA = 1;
    int m_rowB = 1;
    long m_differences = 0;
};

std::string Comparison::Heading(const XFPFrameModel& frame, int& counter) const
{
    if (!IsDataFrame(frame))
        return "-- " + frame.FrameName() + "\n";
    return "//Row" + std::to_string(counter) + "\n";
}

std::string Comparison::Components(const XFPFrameModel& frame, bool brackets) const
{
    std::string out;
    for (int k = 0; k < frame.GetComponentCount(); ++k)
        out += (brackets ? "[" : " ") + Content(*frame.GetComponent(k), m_form) + (brackets ? "]" : " ");
    return out;
}

std::string Comparison::Compare(const XFPFrameComponentModel* a, const XFPFrameComponentModel* b,
                                const XFPFrameComponentModel* m)
{
    if (!a)
        return Extra(*b, m_form, m_differences);
    if (!b) {
        std::string out = Missing(*a, m_form, m_differences);
        if (m_form == Form::kText && m_mask)
            out += "\n{" + (m ? Content(*m, m_form) : std::string()) + "}";
        return out;
    }
    const std::vector<unsigned char>& da = a->GetData();
    const std::vector<unsigned char>& db = b->GetData();
    const std::size_t common = std::min(da.size(), db.size());
    std::string out;
    for (std::size_t i = 0; i < common; ++i) {
        if (m_form == Form::kText) {
            for (int k = 7; k >= 0; --k) {
                const int ba = (da[i] >> k) & 1;
                const int bb = (db[i] >> k) & 1;
                if (ba == bb || (m_mask && !MaskBit(m, i, k))) {
                    out += '.';
                } else {
                    out += bb ? '1' : '0';
                    ++m_differences;
                }
            }
            continue;
        }
        unsigned compared = 0xFF;
        if (m_mask)
            for (int k = 0; k < 8; ++k)
                if (!MaskBit(m, i, k))
                    compared &= ~(1u << k);
        if (((da[i] ^ db[i]) & compared) == 0) {
            out += "..";
        } else {
            AppendByte(out, db[i], m_form);
            ++m_differences;
        }
    }
    for (std::size_t i = common; i < db.size(); ++i) {
        AppendByte(out, db[i], m_form);
        m_differences += m_form == Form::kText ? 8 : 1;
    }
    for (std::size_t i = common; i < da.size(); ++i) {
        out += m_form == Form::kText ? std::string(8, 'x') : std::string("xx");
        m_differences += m_form == Form::kText ? 8 : 1;
    }
    return out;
}

long Comparison::Run(std::string& out)
{
    const int framesA = m_a.GetFrameCount();
    for (int j = 0; j < framesA; ++j) {
        const XFPFrameModel& fa = *m_a.GetFrame(j);
        out += Heading(fa, m_rowA);
        if (IsDataFrame(fa))
            ++m_rowA;
        out += Components(fa, false);
        const XFPFrameModel* fm = MaskFrame(j);
        if (m_mask) {
            out += "\n{";
            for (int k = 0; fm && k < fm->GetComponentCount(); ++k)
                out += Content(*fm->GetComponent(k), m_form) + "  ";
            out += "}";
        }
        out += "\n";
        const XFPFrameModel* fb = m_b.GetFrame(j);
        if (!fb) {
            for (int k = 0; k < fa.GetComponentCount(); ++k)
                out += "[" + Missing(*fa.GetComponent(k), m_form, m_differences) + "]";
        } else if (fb->FrameName() != fa.FrameName()) {
            out += Heading(*fb, m_rowB);
            out += Components(*fb, true);
            out += m_form == Form::kText ? "\n" : "\n\n";
        } else {
            const int count = std::max(fa.GetComponentCount(), fb->GetComponentCount());
            for (int k = 0; k < count; ++k) {
                const XFPFrameComponentModel* m = fm && k < fm->GetComponentCount() ? fm->GetComponent(k) : nullptr;
                out += "[" +
                       Compare(k < fa.GetComponentCount() ? fa.GetComponent(k) : nullptr,
                               k < fb->GetComponentCount() ? fb->GetComponent(k) : nullptr, m) +
                       "]";
            }
        }
        if (fb)
            ++m_rowB;
        out += "\n";
    }
    if (m_b.GetFrameCount() > framesA) {
        ++m_differences;
        for (int j = framesA; j < m_b.GetFrameCount(); ++j) {
            const XFPFrameModel& fb = *m_b.GetFrame(j);
            out += Heading(fb, m_rowB);
            ++m_rowB;
            out += Components(fb, true) + "\n";
        }
    }
    return m_differences;
}

} // namespace

void AppendFrames(std::string& out, const XFPBitstreamModel& model, Form form)
{
    int row = 1;
    for (int j = 0; j < model.GetFrameCount(); ++j) {
        const XFPFrameModel& frame = *model.GetFrame(j);
        out += IsDataFrame(frame) ? "//Row" + std::to_string(row++) + "\n" : "// " + frame.FrameName() + "\n";
        for (int k = 0; k < frame.GetComponentCount(); ++k)
            out += " " + Content(*frame.GetComponent(k), form) + " ";
        out += "\n";
    }
}

long CompareFrames(std::string& out, const XFPBitstreamModel& a, const XFPBitstreamModel& b,
                   const XFPBitstreamModel* mask, Form form)
{
    return Comparison(a, b, mask, form).Run(out);
}

std::string BinaryHeader(const std::string& bytes)
{
    std::string out;
    int marks = 0;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0xFF && ++marks == 2)
            break;
        if (c == 0x00)
            out += "\n--";
        else if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
    }
    return out;
}

std::vector<std::string> TextHeaderLines(std::string_view text)
{
    // Line by line up to the first data line only: the rest of a bitstream
    // plays no part.
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos)
            nl = text.size();
        const std::string_view line = bkit::Trim(text.substr(at, nl - at));
        at = nl + 1;
        if (!line.empty() && (line[0] == '0' || line[0] == '1'))
            break;
        if (!line.empty())
            lines.emplace_back(line);
    }
    return lines;
}

} // namespace bitconv
