/*
 * Checks the text of a JEDEC fuse file and returns a report with the fuses, both checksums as sent
 * and as computed, and the first problem met. CheckFile loads the bytes and hands them to Check,
 * which finds STX and ETX, sums the characters, cuts the body at each '*' and passes the pieces to
 * a Reader. The Reader keeps the fuse states between fields, so Finish must run after the last
 * field: only then can missing fuses and the fuse checksum be judged. The first failure ends the
 * check, and ok becomes true only on the last step.
 */
#include "programs/tarkon/shell/startup/tests/Jesd3Checker.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace jesd3check {
namespace {

constexpr char kStx = '\x02';
constexpr char kEtx = '\x03';

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // The cast to unsigned char matters: toupper is undefined for negative values, which a char
    // above 0x7F can be.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Takes exactly four digits, highest first: "1276" grows as 0x1, 0x12, 0x127, 0x1276. On a bad
// digit, value is left partly built, so use it only when the result is true.
bool ParseHex16(const std::string& digits, std::uint16_t& value)
{
    if (digits.size() != 4)
        return false;
    value = 0;
    for (char c : digits) {
        const int v = HexValue(c);
        if (v < 0)
            return false;
        value = static_cast<std::uint16_t>(value << 4 | v);
    }
    return true;
}

// The fields between STX and ETX, without their terminating '*'.
struct Fields {
    std::vector<std::string> list;
};

// Holds the state that fields share. Methods return false once a problem is recorded, and the
// caller must then stop feeding fields.
class Reader {
public:
    explicit Reader(Report& r) : m_r(r) {}

    bool Field(const std::string& field)
    {
        std::size_t i = 0;
        while (i < field.size() && IsBlank(field[i]))
            ++i;
        if (i == field.size())
            return true; // an empty field: two '*' in a row
        const char id = field[i];
        const std::string body = field.substr(i + 1);
        switch (id) {
        case 'Q': return Q(body);
        case 'F': return Default(body);
        case 'L': return List(body, false);
        case 'K': return List(body, true);
        case 'C': return Checksum(body);
        default: return true; // notes, pins, vectors, security fuse ...: not fuse data
        }
    }

    bool Finish()
    {
        if (m_fuseFields && m_count < 0)
            return Fail("fuses given before the QF field");
        if (m_count < 0)
            return true;
        // -1 still marks a fuse that no field has set. This has to be ruled out before the states
        // are narrowed to bytes, where -1 would turn into 255.
        for (std::size_t f = 0; f < m_state.size(); ++f)
            if (m_state[f] < 0)
                return Fail("fuse " + std::to_string(f) + " is given neither by F nor by L or K");
        m_r.fuses.assign(m_state.begin(), m_state.end());
        m_r.computedFuseChecksum = FuseChecksum(m_r.fuses);
        // A file without a C field passes here; the computed sum is still reported.
        if (m_r.fuseChecksum && *m_r.fuseChecksum != m_r.computedFuseChecksum)
            return Fail("fuse checksum mismatch");
        return true;
    }

    bool Fail(const std::string& why)
    {
        // Keeps the first reason, so a later call can't hide the original cause.
        if (m_r.problem.empty())
            m_r.problem = why;
        return false;
    }

private:
    bool Q(const std::string& body)
    {
        if (body.empty() || body[0] != 'F')
            return true; // QP pins, QV vectors
        const std::string n = Trim(body.substr(1));
        // Digits only, so a sign is refused and m_count can't go back to -1, its mark for "no QF
        // yet".
        if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos)
            return Fail("QF field without a fuse count");
        if (m_count >= 0)
            return Fail("second QF field");
        m_count = std::stol(n);
        // An F field that came before QF takes effect here, through m_default; otherwise the fuses
        // start at -1.
        m_state.assign(static_cast<std::size_t>(m_count), m_default);
        return true;
    }

    bool Default(const std::string& body)
    {
        const std::string v = Trim(body);
        if (v != "0" && v != "1")
            return Fail("F field must be 0 or 1");
        m_default = v == "1";
        // Fills only fuses still unset, so states already given by L or K survive an F field that
        // follows them.
        for (int& s : m_state)
            if (s < 0)
                s = m_default;
        return true;
    }

    bool List(const std::string& body, bool hex)
    {
        m_fuseFields = true;
        if (m_count < 0)
            return Fail("fuses given before the QF field");
        std::size_t i = 0;
        std::string address;
        while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i])))
            address += body[i++];
        // Nine digits at most keep the address within even a 32-bit long, so stol can't overflow.
        if (address.empty() || address.size() > 9)
            return Fail(std::string(hex ? "K" : "L") + " field without a fuse address");
        long fuse = std::stol(address);
        for (; i < body.size(); ++i) {
            const char c = body[i];
            if (IsBlank(c))
                continue;
            int bits = 1;
            int value = 0;
            if (hex) {
                bits = 4;
                value = HexValue(c);
            } else {
                value = c == '0' ? 0 : c == '1' ? 1 : -1;
            }
            if (value < 0)
                return Fail(std::string("bad fuse state '") + c + "'");
            // The highest bit goes to the lowest fuse number: K0 with digit A (1010) sets fuses 0
            // to 3 to 1, 0, 1, 0. The range test comes before each write because one hex digit may
            // straddle the end of the array.
            for (int b = bits - 1; b >= 0; --b, ++fuse) {
                if (fuse >= m_count)
                    return Fail("fuse " + std::to_string(fuse) + " past the QF count");
                m_state[static_cast<std::size_t>(fuse)] = (value >> b) & 1;
            }
        }
        return true;
    }

    bool Checksum(const std::string& body)
    {
        std::uint16_t value = 0;
        if (!ParseHex16(Trim(body), value))
            return Fail("C field must be four hexadecimal digits");
        m_r.fuseChecksum = value;
        return true;
    }

    static std::string Trim(const std::string& s)
    {
        std::size_t a = 0;
        std::size_t b = s.size();
        while (a < b && IsBlank(s[a]))
            ++a;
        while (b > a && IsBlank(s[b - 1]))
            --b;
        return s.substr(a, b - a);
    }

    Report& m_r;
    // -1 until QF is read; afterwards the size of m_state.
    long m_count = -1;
    int m_default = -1;
    bool m_fuseFields = false;
    // One entry per fuse: -1 unset, otherwise 0 or 1. It is int so that it can hold the -1.
    std::vector<int> m_state;
};

} // namespace

std::uint16_t FuseChecksum(const std::vector<std::uint8_t>& fuses)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < fuses.size(); i += 8) {
        std::uint32_t byte = 0;
        // The second condition stops inside a short last byte, whose absent bits count as 0.
        for (std::size_t b = 0; b < 8 && i + b < fuses.size(); ++b)
            byte |= static_cast<std::uint32_t>(fuses[i + b] & 1) << b;
        sum += byte;
    }
    return static_cast<std::uint16_t>(sum);
}

Report Check(const std::string& text)
{
    Report r;
    Reader reader(r);
    const std::size_t stx = text.find(kStx);
    if (stx == std::string::npos) {
        reader.Fail("no STX");
        return r;
    }
    const std::size_t etx = text.find(kEtx, stx);
    if (etx == std::string::npos) {
        reader.Fail("no ETX");
        return r;
    }
    std::uint32_t sum = 0;
    // Both ends are included, and the mask drops the eighth bit, so a parity bit would not alter
    // the sum.
    for (std::size_t i = stx; i <= etx; ++i)
        sum += static_cast<unsigned char>(text[i]) & 0x7F;
    r.computedTransmissionChecksum = static_cast<std::uint16_t>(sum);
    std::uint16_t sent = 0;
    // When ETX ends the text, substr yields an empty string rather than throwing, and ParseHex16
    // refuses it by its length.
    if (!ParseHex16(text.substr(etx + 1, 4), sent)) {
        reader.Fail("no transmission checksum after ETX");
        return r;
    }
    r.transmissionChecksum = sent;

    // The design specification is the first field; it is not fuse data.
    const std::string body = text.substr(stx + 1, etx - stx - 1);
    const std::size_t first = body.find('*');
    if (first == std::string::npos) {
        reader.Fail("no field terminator");
        return r;
    }
    std::size_t at = first + 1;
    while (true) {
        const std::size_t end = body.find('*', at);
        if (end == std::string::npos) {
            // After the last '*' only blanks may follow, such as the line break before ETX.
            for (std::size_t i = at; i < body.size(); ++i)
                if (!IsBlank(body[i])) {
                    reader.Fail("a field without its '*'");
                    return r;
                }
            break;
        }
        if (!reader.Field(body.substr(at, end - at)))
            return r;
        at = end + 1;
    }
    if (!reader.Finish())
        return r;
    // A sent value of 0 turns this comparison off. It comes after Finish, so damage that upsets
    // both the fuses and this sum is reported as a fuse problem.
    if (sent != 0 && sent != r.computedTransmissionChecksum) {
        reader.Fail("transmission checksum mismatch");
        return r;
    }
    r.ok = true;
    return r;
}

Report CheckFile(const std::string& path)
{
    // Binary mode keeps CR LF as two characters; a platform that folded them into one would lower
    // the transmission sum by 13 per line.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Report r;
        r.problem = "cannot read " + path;
        return r;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Check(text.str());
}

} // namespace jesd3check
