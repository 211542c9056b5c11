/*
 * Divides a length among parts in proportion to their values, and lets a border between two
 * neighbours be dragged. Inserting, changing or deleting a part runs Recompute, which derives the
 * fractions that the position methods multiply by the extent. A drag runs from BeginDrag, which
 * saves the pair's starting state, to DragTo, which writes values and fractions itself. Label and
 * Shorten produce the text.
 */
#include "widgets/models/ProportionParts.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>


namespace widgets {

bool ProportionParts::InsertItem(std::uint32_t value, const std::string& format, int index, Colour colour)
{
    // An index equal to the count is allowed and appends, which is how AddItem uses it.
    if (index < 0 || index > GetItemCount())
        return false;
    Part part;
    part.colour = colour;
    part.textColour = TextColourFor(colour);
    part.value = value;
    part.format = format;
    m_parts.insert(m_parts.begin() + index, part);
    Recompute();
    return true;
}

int ProportionParts::AddItem(std::uint32_t value, const std::string& format, Colour colour)
{
    const int index = GetItemCount();
    return InsertItem(value, format, index, colour) ? index : -1;
}

bool ProportionParts::SetItem(std::uint32_t value, const std::string& format, int index, Colour colour)
{
    if (index < 0 || index >= GetItemCount())
        return false;
    Part& part = m_parts[index];
    part.colour = colour;
    part.textColour = TextColourFor(colour);
    part.value = value;
    part.format = format;
    Recompute();
    return true;
}

bool ProportionParts::DeleteItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return false;
    m_parts.erase(m_parts.begin() + index);
    Recompute();
    return true;
}

void ProportionParts::DeleteAllItems()
{
    m_parts.clear();
    // Without parts m_border names no border, so a running drag ends.
    m_dragging = false;
}

std::uint32_t ProportionParts::GetItemValue(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_parts[index].value : 0;
}

double ProportionParts::GetItemFraction(int index) const
{
    // -1 marks a bad index, as 0 is a valid fraction; GetItemValue answers 0 in both cases.
    return index >= 0 && index < GetItemCount() ? m_parts[index].fraction : -1.0;
}

void ProportionParts::Recompute()
{
    // A double holds totals beyond 32 bits. Values 1 and 3 give the fractions 0.25 and 0.75.
    double sum = 0;
    for (const Part& p : m_parts)
        sum += p.value;
    // Parts that are all zero share nothing, rather than dividing by zero.
    for (Part& p : m_parts)
        p.fraction = sum > 0 ? p.value / sum : 0.0;
}

ProportionParts::Colour ProportionParts::TextColourFor(Colour colour)
{
    const double r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    // Red is the low byte. Black text goes on light colours: full green weighs 153 and gets black,
    // full blue about 28 and gets white.
    return 0.3 * r + 0.6 * g + 0.11 * b >= 128 ? 0x000000 : 0xFFFFFF;
}

std::vector<int> ProportionParts::PartEnds(int extent) const
{
    std::vector<int> ends;
    double c = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        // The last part ends exactly at the extent, so rounding leaves no gap there.
        if (i == GetItemCount() - 1) {
            ends.push_back(extent);
            break;
        }
        c += m_parts[i].fraction;
        const double exact = extent * c;
        const int whole = static_cast<int>(exact);
        // Rounds to the nearest pixel, with an exact half going down. Three equal parts of 100 end
        // at 33, 67 and 100.
        ends.push_back(whole + (exact - whole > 0.5 ? 1 : 0));
    }
    return ends;
}

std::vector<int> ProportionParts::BorderPositions(int extent) const
{
    std::vector<int> positions;
    int previous = 0;
    for (int j = 0; j + 1 < GetItemCount(); ++j) {
        // The remainder is dropped at every border, unlike in PartEnds: three equal parts of 100
        // have borders at 33 and 66. BorderAt and BeginDrag both use these positions, so they
        // agree on what can be grabbed.
        previous = static_cast<int>(extent * m_parts[j].fraction + previous);
        positions.push_back(previous);
    }
    return positions;
}

int ProportionParts::BorderAt(int p, int extent) const
{
    const std::vector<int> positions = BorderPositions(extent);
    for (std::size_t j = 0; j < positions.size(); ++j)
        if (std::abs(p - positions[j]) <= 3)
            return static_cast<int>(j);
    return -1;
}

bool ProportionParts::BeginDrag(int p, int extent)
{
    if (m_dragging)
        return false;
    const std::vector<int> positions = BorderPositions(extent);
    bool started = false;
    for (std::size_t j = 0; j < positions.size(); ++j) {
        if (std::abs(p - positions[j]) > 3)
            continue;
        started = true;
        m_dragging = true;
        m_border = static_cast<int>(j);
        // DragTo measures from these starting values, so rounding does not build up over many
        // mouse moves. For values 5, 0, 5 on 100 pixels both borders lie at 50: p = 52 takes the
        // second and p = 49 the first.
        m_value1 = m_parts[j].value;
        m_fraction1 = m_parts[j].fraction;
        m_value2 = m_parts[j + 1].value;
        m_fraction2 = m_parts[j + 1].fraction;
        // A zero part pulled towards the end lets a later border at the
        // same place take the drag.
        if (!(m_parts[j + 1].value == 0 && p > positions[j]))
            break;
    }
    return started;
}

int ProportionParts::DragTo(int p, int extent)
{
    if (!m_dragging || extent <= 0)
        return -1;
    const int j = m_border;
    // The outermost borders stop at the ends of the control; the others are held by the two parts'
    // own shares below.
    if (j == 0 && p < 0)
        p = 0;
    if (j == GetItemCount() - 2 && p > extent)
        p = extent;
    double before = 0;
    for (int i = 0; i < j; ++i)
        before += m_parts[i].fraction;
    // How far the border has moved since the drag began, as a fraction of the extent. Parts before
    // the border do not change during the drag, so their current fractions can be summed.
    const double d = static_cast<double>(p) / extent - before - m_fraction1;
    Part& a = m_parts[j];
    Part& b = m_parts[j + 1];
    // Past the far edge of the second part: the first takes the shares of both. The next branch is
    // the mirror case.
    if (d > m_fraction2) {
        a.fraction = m_fraction1 + m_fraction2;
        a.value = m_value1 + m_value2;
        b.fraction = 0;
        b.value = 0;
    } else if (d < -m_fraction1) {
        a.fraction = 0;
        a.value = 0;
        b.fraction = m_fraction1 + m_fraction2;
        b.value = m_value1 + m_value2;
    } else {
        a.fraction = m_fraction1 + d;
        if (m_fraction1 != 0) {
            // Values 25 and 75 on 100 pixels dragged to 75 give d = 0.5, a change of 25 * 0.5 /
            // 0.25 = 50, so 75 and 25. The change can be negative, hence the signed type before
            // the unsigned one.
            a.value = static_cast<std::uint32_t>(static_cast<long long>(m_value1 * d / m_fraction1) + m_value1);
        } else {
            // A value of zero cannot be scaled, so the new one is taken from the total, which the
            // drag leaves unchanged.
            double sum = 0;
            for (const Part& part : m_parts)
                sum += part.value;
            a.value = static_cast<std::uint32_t>(static_cast<long long>(d * sum));
        }
        b.fraction = m_fraction2 - d;
        // The second part gets the remainder, so the pair's sum survives the truncation.
        b.value = m_value1 + m_value2 - a.value;
    }
    return j;
}

namespace {

// A label format takes one floating-point number: flags, short width and
// precision, one of f e g a (either case), and %% anywhere. Anything else
// is shown as it stands rather than handed to printf.
bool OneDoubleFormat(const std::string& format)
{
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        // "%%" is plain text and is skipped as a pair; a lone % at the end fails the conversion
        // test below.
        if (++i < format.size() && format[i] == '%')
            continue;
        int digits = 0;
        // strchr also matches the terminating null, so an embedded null character needs its own
        // test. A '*' is not in the set and is rejected, since it would take a second argument.
        while (i < format.size() && std::strchr("-+ #0123456789.", format[i]) && format[i]) {
            // Widths and precisions of three digits at most keep labels short.
            digits = std::isdigit(static_cast<unsigned char>(format[i])) ? digits + 1 : 0;
            // The count restarts at the point: "%123.456f" passes and "%1234f" does not.
            if (digits > 3)
                return false;
            ++i;
        }
        if (i >= format.size() || !std::strchr("feEgGaA", format[i]) || !format[i])
            return false;
        ++conversions;
    }
    return conversions == 1;
}

} // namespace

std::string ProportionParts::Label(int index) const
{
    // The index is not checked, so the caller must pass an existing one.
    const Part& part = m_parts[index];
    if (part.format.empty())
        return {};
    if (!OneDoubleFormat(part.format))
        return part.format;
    const double shown = part.value * m_scale;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The first call just measures. For "%.1f" and 12.5 it returns 4; the buffer then has 5 bytes
    // for the terminator, which the resize drops again.
    const int n = std::snprintf(nullptr, 0, part.format.c_str(), shown);
    if (n <= 0)
        return {};
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), part.format.c_str(), shown);
#pragma GCC diagnostic pop
    text.resize(static_cast<std::size_t>(n));
    return text;
}

std::string ProportionParts::Shorten(const std::string& text, int room,
                                     const std::function<int(const std::string&)>& width)
{
    std::string shown = text;
    std::size_t keep = text.size();
    // Each round drops one more character and measures the text with its dots. If nothing fits,
    // the result is "..." even when that is too wide.
    while (keep > 0 && room < width(shown)) {
        --keep;
        const std::string kept = text.substr(0, keep);
        // A kept text ending in a dot gets two more, so "a.b" cut to "a." shows "a..." rather than
        // four dots.
        shown = kept + (!kept.empty() && kept.back() == '.' ? ".." : "...");
    }
    return shown;
}

} // namespace widgets
