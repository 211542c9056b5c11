#include "dataconv/jedec/JedecEdit.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "dataconv/jedec/JedecSupport.h"
#include "fusemap/jesd3/Jesd3.h"

namespace jedcodec {
namespace {

// Where a field stands: from its letter to just past its '*'.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The fields of one file that a rewrite may change, and where they stand.
struct Layout {
    jesd3::Transmission t;
    std::size_t designEnd = 0; // just past the design field's '*'
    std::optional<std::uint64_t> qf;
    std::optional<Span> qfField;
    int fill = 0;
    std::vector<Span> lists;
    std::optional<Span> g, c, u, e;
    std::uint64_t gValue = 0, cValue = 0;
};

constexpr std::uint64_t kMaxFuses = std::uint64_t(1) << 32;

bool NumberAt(std::string_view text, std::size_t at, int base, std::uint64_t& value)
{
    jesd3::Cursor in(text);
    in.Seek(at);
    return jesd3::ReadNumberField(in, base, kMaxFuses, value) == jesd3::Status::kOk;
}

bool Parse(std::string_view text, Layout& l)
{
    l.t = jesd3::FindTransmission(text);
    if (!l.t.hasStx || !l.t.hasEtx)
        return false;
    // The fields end at ETX: a cursor that cannot see past it.
    jesd3::Cursor in(text.substr(0, l.t.etx + 1));
    in.Seek(l.t.stx + 1);
    jesd3::DesignField design;
    if (jesd3::ReadDesignField(in, kMaxFuses, design) != jesd3::Status::kOk)
        return false;
    l.designEnd = in.Pos();
    if (design.hasQf)
        l.qf = design.qf;
    for (;;) {
        const int c = in.SkipWhite();
        if (c == jesd3::kEtx)
            break;
        if (c == jesd3::kEnd)
            return false;
        const Span s{in.Pos(), 0};
        if (jesd3::SkipField(in) != jesd3::Status::kOk)
            return false;
        const Span f{s.begin, in.Pos()};
        const int second = f.begin + 1 < text.size() ? jesd3::Upper(static_cast<unsigned char>(text[f.begin + 1])) : 0;
        std::uint64_t v = 0;
        switch (jesd3::Upper(c)) {
        case 'Q':
            if (second == 'F' && !l.qf) {
                if (!NumberAt(text, f.begin + 2, 10, v))
                    return false;
                l.qf = v;
                l.qfField = f;
            }
            break;
        case 'F':
            if (!NumberAt(text, f.begin + 1, 10, v) || v > 1)
                return false;
            l.fill = static_cast<int>(v);
            break;
        case 'L': l.lists.push_back(f); break;
        case 'G':
            if (!l.g) {
                if (!NumberAt(text, f.begin + 1, 10, l.gValue))
                    return false;
                l.g = f;
            }
            break;
        case 'C':
            if (!l.c) {
                if (!NumberAt(text, f.begin + 1, 16, l.cValue))
                    return false;
                l.c = f;
            }
            break;
        case 'U':
            if (!l.u)
                l.u = f;
            break;
        case 'E':
            if (!l.e)
                l.e = f;
            break;
        default: break;
        }
    }
    return l.qf.has_value();
}

// The fuses a file sets, its F value where no L field says otherwise.
bool Fuses(std::string_view text, const Layout& l, std::vector<std::uint8_t>& fuses)
{
    fuses.assign(static_cast<std::size_t>(*l.qf), static_cast<std::uint8_t>(l.fill));
    for (const Span& s : l.lists) {
        jesd3::Cursor in(text.substr(0, s.end));
        in.Seek(s.begin + 1);
        std::uint64_t address = 0, count = 0;
        auto put = [&](std::uint64_t at, int bit) {
            if (at >= fuses.size())
                return false;
            fuses[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(bit);
            return true;
        };
        if (jesd3::ReadFuseList(in, kMaxFuses, put, address, count) != jesd3::Status::kOk)
            return false;
    }
    return true;
}

struct BitField {
    std::vector<std::uint8_t> bits;
    jesd3::Form form = jesd3::Form::kEmpty;
};

bool Bits(std::string_view text, const std::optional<Span>& s, BitField& out)
{
    out = BitField{};
    if (!s)
        return true;
    jesd3::Cursor in(text.substr(0, s->end));
    in.Seek(s->begin + 1);
    std::uint64_t count = 0;
    auto put = [&](std::uint64_t, int bit) {
        out.bits.push_back(static_cast<std::uint8_t>(bit));
        return true;
    };
    return jesd3::ReadBitField(in, put, count, out.form) == jesd3::Status::kOk;
}

// The edits of a source, applied last to first so that the spans stay true.
class Edits {
public:
    explicit Edits(std::string_view source) : m_source(source), m_crlf(source.find("\r\n") != std::string_view::npos)
    {
    }
    void Replace(Span s, std::string text) { m_edits.push_back({s.begin, s.end - s.begin, std::move(text)}); }
    // A new field on a line of its own before `at`.
    void Insert(std::size_t at, std::string field)
    {
        std::string text;
        if (at > 0 && m_source[at - 1] != '\n')
            text += Eol();
        text += field;
        if (at >= m_source.size() || (m_source[at] != '\r' && m_source[at] != '\n'))
            text += Eol();
        m_edits.push_back({at, 0, std::move(text)});
    }
    // A field of another file on one line, whatever line ends that file has.
    static std::string Adopt(std::string_view field)
    {
        std::string text;
        for (char ch : field)
            if (ch != '\r' && ch != '\n')
                text += ch;
        return text;
    }
    std::string Eol() const { return m_crlf ? "\r\n" : "\n"; }
    bool Empty() const { return m_edits.empty(); }
    std::string Apply(std::string text)
    {
        std::stable_sort(m_edits.begin(), m_edits.end(), [](const Edit& a, const Edit& b) { return a.at > b.at; });
        for (const Edit& e : m_edits)
            text.replace(e.at, e.length, e.text);
        return text;
    }
    std::int64_t Growth() const
    {
        std::int64_t n = 0;
        for (const Edit& e : m_edits)
            n += static_cast<std::int64_t>(e.text.size()) - static_cast<std::int64_t>(e.length);
        return n;
    }

private:
    struct Edit {
        std::size_t at, length;
        std::string text;
    };
    std::string_view m_source;
    bool m_crlf;
    std::vector<Edit> m_edits;
};

// Sets the fuses in which before and after differ; digits of the source's
// L fields change in place, fuses no L field lists get L fields of their
// own behind the last one. Returns the change of the fuse checksum.
std::int64_t CarryFuses(std::string_view source, const Layout& s, const std::vector<std::uint8_t>& before,
                        const std::vector<std::uint8_t>& after, std::string& digits, Edits& edits, bool& changed)
{
    const std::size_t n = std::min({before.size(), after.size(), static_cast<std::size_t>(*s.qf)});
    constexpr std::uint8_t kSame = 2;
    std::vector<std::uint8_t> wanted(n, kSame);
    changed = false;
    for (std::size_t a = 0; a < n; ++a)
        if (before[a] != after[a]) {
            wanted[a] = after[a];
            changed = true;
        }
    if (!changed)
        return 0;
    std::int64_t delta = 0;
    auto weigh = [&](std::size_t a, int from, int to) { delta += (to - from) * (std::int64_t(1) << (a % 8)); };
    std::vector<bool> listed(n, false);
    int addressWidth = 0;
    for (const Span& l : s.lists) {
        jesd3::Cursor in(source.substr(0, l.end));
        in.Seek(l.begin + 1);
        std::uint64_t address = 0;
        in.SkipWhite();
        const std::size_t from = in.Pos();
        jesd3::ReadDecimal(in, kMaxFuses, address);
        if (addressWidth == 0)
            addressWidth = static_cast<int>(in.Pos() - from);
        for (std::size_t p = in.Pos(); p + 1 < l.end; ++p) {
            const char ch = source[p];
            if (ch != '0' && ch != '1')
                continue;
            const std::uint64_t a = address++;
            if (a >= n)
                continue;
            if (wanted[a] != kSame && wanted[a] != ch - '0') {
                // A fuse listed twice counts once in the checksum.
                if (!listed[a])
                    weigh(a, ch - '0', wanted[a]);
                digits[p] = static_cast<char>('0' + wanted[a]);
            }
            listed[a] = true;
        }
    }
    std::string added;
    for (std::size_t a = 0; a < n;) {
        const auto differs = [&](std::size_t i) { return !listed[i] && wanted[i] != kSame && wanted[i] != s.fill; };
        if (!differs(a)) {
            ++a;
            continue;
        }
        // The address as wide as the source writes its own.
        std::string address = std::to_string(a);
        if (address.size() < static_cast<std::size_t>(std::min(addressWidth, 20)))
            address.insert(0, static_cast<std::size_t>(std::min(addressWidth, 20)) - address.size(), '0');
        std::string field = "L" + address + " ";
        for (; a < n && differs(a); ++a) {
            weigh(a, s.fill, wanted[a]);
            field += static_cast<char>('0' + wanted[a]);
        }
        added += field + "*" + edits.Eol();
    }
    if (!added.empty()) {
        const std::size_t at = !s.lists.empty() ? s.lists.back().end : s.c ? s.c->begin : s.t.etx;
        added.erase(added.size() - edits.Eol().size());
        edits.Insert(at, added);
    }
    return delta;
}

// An E or U field set to after's bits: binary digits of the same count
// change in place; any other form takes after's field as it stands.
void CarryBitField(std::string_view source, std::string_view afterText, const std::optional<Span>& mine,
                   const BitField& current, const std::optional<Span>& theirs, const BitField& wanted,
                   std::size_t insertAt, std::string& digits, Edits& edits)
{
    if (!theirs || current.bits == wanted.bits)
        return;
    const std::string field = edits.Adopt(afterText.substr(theirs->begin, theirs->end - theirs->begin));
    if (!mine) {
        edits.Insert(insertAt, field);
        return;
    }
    if (current.form == jesd3::Form::kBinary && wanted.form == jesd3::Form::kBinary &&
        current.bits.size() == wanted.bits.size()) {
        std::size_t i = 0;
        for (std::size_t p = mine->begin + 1; p + 1 < mine->end && i < wanted.bits.size(); ++p)
            if (source[p] == '0' || source[p] == '1')
                digits[p] = static_cast<char>('0' + wanted.bits[i++]);
        return;
    }
    edits.Replace(*mine, field);
}

std::string Hex4(unsigned v)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", v & 0xFFFFu);
    return text;
}

} // namespace

bool CarryChanges(std::string_view source, std::string_view before, std::string_view after, std::string& out)
{
    Layout s, b, a;
    if (!Parse(source, s) || !Parse(before, b) || !Parse(after, a))
        return false;
    std::vector<std::uint8_t> fb, fa;
    if (!Fuses(before, b, fb) || !Fuses(after, a, fa))
        return false;
    BitField su, bu, au, se, be, ae;
    if (!Bits(source, s.u, su) || !Bits(before, b.u, bu) || !Bits(after, a.u, au) || !Bits(source, s.e, se) ||
        !Bits(before, b.e, be) || !Bits(after, a.e, ae))
        return false;

    // Digits change in place in a copy; fields that grow are edits.
    std::string digits(source);
    Edits edits(source);
    bool fusesChanged = false;
    const std::int64_t delta = CarryFuses(source, s, fb, fa, digits, edits, fusesChanged);
    // The writer's own sums tell the change where a family's checksum also
    // counts more than the fuses (a USERCODE in it); else the fuses' change.
    const std::int64_t cDelta =
        b.c && a.c ? static_cast<std::int64_t>(a.cValue) - static_cast<std::int64_t>(b.cValue) : delta;
    if ((fusesChanged || cDelta != 0) && s.c && s.cValue != 0) {
        // C0000 is the mark of a file without a checksum: it stays one.
        const std::int64_t c = (static_cast<std::int64_t>(s.cValue) + cDelta) & 0xFFFF;
        edits.Replace(*s.c, "C" + Hex4(static_cast<unsigned>(c)) + "*");
    }
    if (a.g && (!b.g || b.gValue != a.gValue) && (!s.g || s.gValue != a.gValue)) {
        const std::string g = "G" + std::to_string(a.gValue) + "*";
        if (s.g)
            edits.Replace(*s.g, g);
        else
            edits.Insert(s.qfField ? s.qfField->end : s.designEnd, g);
    }
    if (be.bits != ae.bits)
        CarryBitField(source, after, s.e, se, a.e, ae, s.u ? s.u->begin : s.t.etx, digits, edits);
    if (bu.bits != au.bits)
        CarryBitField(source, after, s.u, su, a.u, au, s.t.etx, digits, edits);

    if (digits == source && edits.Empty()) {
        out.assign(source);
        return true;
    }
    const std::size_t etx = s.t.etx + static_cast<std::size_t>(edits.Growth());
    std::string text = edits.Apply(std::move(digits));
    // A stored sum that was right is made right again; a dummy 0000 stays,
    // and a wrong one stays wrong, so that the check still tells of it.
    if (s.t.hasStored && s.t.stored != 0) {
        const bool plain = jesd3::TransmissionSum(source, s.t.stx, s.t.etx, false) == s.t.stored;
        const bool crlf = jesd3::TransmissionSum(source, s.t.stx, s.t.etx, true) == s.t.stored;
        if (plain || crlf)
            text.replace(etx + 1, 4, Hex4(jesd3::TransmissionSum(text, s.t.stx, etx, !plain)));
    }
    out = std::move(text);
    return true;
}

int WriteCarryingChanges(const std::string& sourcePath, const std::string& output, const std::string& before,
                         const std::string& after)
{
    std::string source, text;
    if (!jesd3::ReadFile(sourcePath, source) || !CarryChanges(source, before, after, text))
        return ReplaceFile(output, after);
    return ReplaceFile(output, text);
}

} // namespace jedcodec
