/*
 * Keeps the bytes of one frame component, lets them be changed by byte or by bit, shows them as
 * text, and packs or unpacks them with three codecs. Bit 0 is the top bit of byte 0 throughout.
 * Each codec first puts zero bytes in front of the data up to a multiple of 8, then replaces the
 * data by its packed form. The filler's length is not stored, so unpacking needs the bit count the
 * data had before. An unpacking that fails returns -1 and leaves the data as it was.
 */
#include <algorithm>
#include <cstring>

#include "base/BObject.h"
#include "bitstream/XFPCRCFactory.h"
#include "bitstream/XFPFrameModel.h"
#include "bitstream/XFPNames.h"
#include "bitstream/XFPNames.h"

namespace {

constexpr const char* kSvpTags[] = {
    "Usercode_TDI", "Usercode_TDO", "Usercode_MASK", "ArchArray_TDI", "QelIOArray_TDI", "FuseArray_TDI",
    "FuseArray_TDO", "FuseArray_MASK", "EFuseArray_TDI", "EFuseArray_TDO", "EFuseArray_MASK",
    "Control_Register_0_TDI", "Control_Register_1_TDI", "Control_Register_0_TDO", "Control_Register_1_TDO",
    "SEDArray_TDI", "SEDArray_TDO",
};

// The front filler of the codecs: zero bytes up to a multiple of 8.
void FillFront(std::vector<unsigned char>& data)
{
    // 13 bytes leave a rest of 5 and get 3 zero bytes in front, so that the packing loops can read
    // whole groups of eight. Empty data stays empty.
    const std::size_t rest = data.size() % 8;
    if (rest != 0)
        data.insert(data.begin(), 8 - rest, 0x00);
}

// The number of filler bytes in front of an expansion of bits bits.
std::size_t FrontFill(int bits)
{
    // Finds the filler of FillFront again from the bit count alone: 100 bits are 13 bytes, which
    // had 3 filler bytes.
    const long m = (static_cast<long>(bits) + 7) / 8;
    return m % 8 == 0 ? 0 : static_cast<std::size_t>(8 - m % 8);
}

// Drops the front filler; false when the expansion is shorter than it.
bool DropFrontFill(std::vector<unsigned char>& out, int bits)
{
    const std::size_t p = FrontFill(bits);
    if (out.size() < p)
        return false;
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(p));
    return true;
}

// A token of the nibble codec: a command byte and the literals after it.
struct NibbleToken {
    // In the flag codec each bit announces a literal for one of eight bytes. In the pair codec
    // each nibble stands for one byte, 0xF for a literal and another value for a code, while a
    // zero high nibble marks a zero run.
    unsigned char command;
    std::vector<unsigned char> literals;
};

// One nibble of a pair command byte for the byte b, or 0xF with b queued.
unsigned char PairNibble(unsigned char b, bool useCode, const XFPFrameComponentModel::CodeMap& codeMap,
                         std::vector<unsigned char>& literals)
{
    // A code from the map must not be 0xF, which means a literal, nor 0 in the high nibble, which
    // DecompressRovip3 reads as a zero run.
    if (useCode) {
        auto it = codeMap.find(b);
        if (it != codeMap.end())
            return static_cast<unsigned char>(it->second & 0xF);
    }
    literals.push_back(b);
    return 0xF;
}

// Replaces code nibbles of a pair command by literals while need is above
// 0, keeping the literal order of the nibbles.
void WidenPair(NibbleToken& t, const XFPFrameComponentModel::CodeMap& decodeMap, long& need)
{
    std::vector<unsigned char> lits;
    std::size_t next = 0;
    unsigned char nibbles[2] = {static_cast<unsigned char>(t.command >> 4),
                                static_cast<unsigned char>(t.command & 0xF)};
    for (unsigned char& nib : nibbles) {
        if (nib == 0xF) {
            if (next < t.literals.size())
                lits.push_back(t.literals[next++]);
        } else if (need > 0) {
            // The decoded byte takes the place of its code, one byte more with the same meaning.
            // With need at 1, command 0x1F and literal 0xAB become 0xFF, the byte of code 1, then
            // 0xAB.
            auto it = decodeMap.find(nib);
            lits.push_back(it != decodeMap.end() ? it->second : 0x00);
            nib = 0xF;
            --need;
        }
    }
    t.command = static_cast<unsigned char>((nibbles[0] << 4) | nibbles[1]);
    t.literals = std::move(lits);
}

} // namespace

XFPFrameComponentModel::XFPFrameComponentModel(const char* name)
    : m_name(name != nullptr ? name : "")
{
}

// The text buffer has a single owner and is copied by value, while the CRC object is shared: bytes
// added to the copy go into the same running CRC.
XFPFrameComponentModel::XFPFrameComponentModel(const XFPFrameComponentModel& other)
    : m_text(other.m_text ? std::make_unique<std::string>(*other.m_text) : nullptr), m_name(other.m_name),
      m_data(other.m_data), m_tag(other.m_tag), m_flip(other.m_flip), m_crc(other.m_crc)
{
}

XFPFrameComponentModel::~XFPFrameComponentModel() = default;

void XFPFrameComponentModel::AddData(unsigned char b)
{
    // Bytes added here also enter the CRC; SetData and SetBit change the data without updating it.
    if (m_crc != nullptr)
        m_crc->CalcCRC16(b);
    m_data.push_back(b);
}

void XFPFrameComponentModel::SetData(unsigned char b, int i)
{
    if (i >= 0 && i < GetByteSize())
        m_data[static_cast<std::size_t>(i)] = b;
}

unsigned char XFPFrameComponentModel::GetByte(int i) const
{
    return (i >= 0 && i < GetByteSize()) ? m_data[static_cast<std::size_t>(i)] : 0;
}

void XFPFrameComponentModel::SetSize(int n)
{
    m_data.assign(static_cast<std::size_t>(std::max(n, 0)), 0x00);
}

bool XFPFrameComponentModel::IsNOOP() const
{
    // Empty data counts as NOOP, since no byte differs from 0xFF.
    return std::all_of(m_data.begin(), m_data.end(), [](unsigned char b) { return b == 0xFF; });
}

void XFPFrameComponentModel::SetNOOP()
{
    std::fill(m_data.begin(), m_data.end(), 0xFF);
}

bool XFPFrameComponentModel::IsBitSet(int n) const
{
    if (n < 0 || n >= GetBitSize())
        return false;
    // Bit 10 is in byte 1 under the mask 0x80 >> 2 = 0x20.
    return (m_data[static_cast<std::size_t>(n / 8)] & (0x80 >> (n % 8))) != 0;
}

void XFPFrameComponentModel::SetBit(int n, bool value)
{
    if (n < 0 || n >= GetBitSize())
        return;
    unsigned char& b = m_data[static_cast<std::size_t>(n / 8)];
    const auto mask = static_cast<unsigned char>(0x80 >> (n % 8));
    b = static_cast<unsigned char>(value ? (b | mask) : (b & ~mask));
}

void XFPFrameComponentModel::SetBitRange(int first, int last, int value)
{
    if (first < 0 || last >= GetBitSize())
        return;
    // The lowest bit of value goes to bit first, the reverse of how ToInt weighs the bits: bits 4
    // to 7 with value 1 set bit 4, which is 0x08. The range may span at most 32 bits, the width of
    // the shifted value.
    for (int n = first; n <= last; ++n)
        SetBit(n, ((static_cast<unsigned>(value) >> (n - first)) & 1u) != 0);
}

void XFPFrameComponentModel::ToInt(int& out, bool skipFirst) const
{
    // The first bit weighs most: {0x81} gives 129, or 1 with skipFirst. Beyond 32 bits the leading
    // ones fall out.
    unsigned v = 0;
    for (int n = skipFirst ? 1 : 0; n < GetBitSize(); ++n)
        v = (v << 1) | (IsBitSet(n) ? 1u : 0u);
    out = static_cast<int>(v);
}

void XFPFrameComponentModel::RightShift(int n, bool fill)
{
    const int bits = GetBitSize();
    if (n <= 0 || bits == 0)
        return;
    // Bits are read from the old data while the new is built, so none is overwritten before its
    // turn. The size stays the same and bits pushed past the end are lost: 0xF0 moved by 2 with
    // fill gives 0xFC.
    std::vector<unsigned char> out(m_data.size(), 0x00);
    for (int i = 0; i < bits; ++i) {
        const bool v = i < n ? fill : IsBitSet(i - n);
        if (v)
            out[static_cast<std::size_t>(i / 8)] |= static_cast<unsigned char>(0x80 >> (i % 8));
    }
    m_data = std::move(out);
}

const char* XFPFrameComponentModel::GetDataAsASCIIHex()
{
    static const char kHex[] = "0123456789ABCDEF";
    // Both text methods share this buffer, so a returned pointer holds only until the next call of
    // either.
    if (!m_text)
        m_text = std::make_unique<std::string>();
    m_text->clear();
    for (unsigned char b : m_data) {
        m_text->push_back(kHex[b >> 4]);
        m_text->push_back(kHex[b & 0xF]);
    }
    return m_text->c_str();
}

const char* XFPFrameComponentModel::GetDataAsASCIIBinary()
{
    if (!m_text)
        m_text = std::make_unique<std::string>();
    m_text->clear();
    for (unsigned char b : m_data) {
        for (int bit = 7; bit >= 0; --bit)
            m_text->push_back(((b >> bit) & 1) ? '1' : '0');
    }
    return m_text->c_str();
}

bool XFPFrameComponentModel::SetSVFPlusTag(const char* tag, bool flip)
{
    if (tag == nullptr)
        return false;
    for (const char* known : kSvpTags) {
        if (std::strcmp(known, tag) == 0) {
            // The table's own string is kept, not the caller's. An unknown tag leaves the old tag
            // and flip in place.
            m_tag = known;
            m_flip = flip;
            return true;
        }
    }
    return false;
}

void XFPFrameComponentModel::Compress()
{
    std::vector<unsigned char> data = m_data;
    FillFront(data);
    // Groups of a flag byte and the literals it announces.
    std::vector<NibbleToken> groups;
    for (std::size_t i = 0; i < data.size(); i += 8) {
        // The bytes 00 00 05 00 00 00 00 07 become the flag byte 0x21 and the literals 05 07.
        NibbleToken g{0, {}};
        for (int k = 0; k < 8; ++k) {
            if (data[i + static_cast<std::size_t>(k)] != 0) {
                g.command |= static_cast<unsigned char>(0x80 >> k);
                g.literals.push_back(data[i + static_cast<std::size_t>(k)]);
            }
        }
        groups.push_back(std::move(g));
    }
    std::size_t length = 0;
    for (const NibbleToken& g : groups)
        length += 1 + g.literals.size();
    // Short output is stretched towards 24 bytes by writing out zeros that the flags would imply;
    // each adds a byte and unpacks the same. One or two groups cannot get there and end at 9 or 18
    // bytes.
    long need = length >= 24 ? 0 : static_cast<long>(24 - length);
    for (NibbleToken& g : groups) {
        if (need <= 0)
            break;
        std::vector<unsigned char> lits;
        std::size_t next = 0;
        for (int k = 0; k < 8; ++k) {
            const auto mask = static_cast<unsigned char>(0x80 >> k);
            if (g.command & mask) {
                lits.push_back(g.literals[next++]);
            } else if (need > 0) {
                g.command |= mask;
                lits.push_back(0x00);
                --need;
            }
        }
        g.literals = std::move(lits);
    }
    std::vector<unsigned char> out;
    for (const NibbleToken& g : groups) {
        out.push_back(g.command);
        out.insert(out.end(), g.literals.begin(), g.literals.end());
    }
    m_data = std::move(out);
}

int XFPFrameComponentModel::Decompress(int bits)
{
    std::vector<unsigned char> out;
    std::size_t i = 0;
    while (i < m_data.size()) {
        const unsigned char flag = m_data[i++];
        for (int k = 0; k < 8; ++k) {
            if (flag & (0x80 >> k)) {
                if (i >= m_data.size())
                    return -1;
                out.push_back(m_data[i++]);
            } else {
                out.push_back(0x00);
            }
        }
    }
    if (!DropFrontFill(out, bits))
        return -1;
    m_data = std::move(out);
    return 0;
}

void XFPFrameComponentModel::CompressRovip3(CodeMap codeMap, CodeMap decodeMap)
{
    std::vector<unsigned char> data = m_data;
    FillFront(data);
    const std::size_t n = data.size();
    std::vector<NibbleToken> tokens;
    bool previousFF = false;
    for (std::size_t i = 0; i < n; i += 8) {
        // Unsigned, so that 8-byte data also takes the zero-run form.
        const bool zeroRunOpen = i < n - 9;
        // For 16 bytes the limit is 7, so the group at 0 may take this form and the last one, at
        // 8, may not. The command's high nibble stays 0, and its low nibble flags which of the
        // other four bytes follow as literals.
        if (zeroRunOpen && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 0 && data[i + 3] == 0) {
            NibbleToken t{0, {}};
            for (int k = 0; k < 4; ++k) {
                const unsigned char b = data[i + 4 + static_cast<std::size_t>(k)];
                if (b != 0) {
                    t.command |= static_cast<unsigned char>(0x08 >> k);
                    t.literals.push_back(b);
                }
            }
            // After a group that ended in 0xFF, eight zeros are written as four 0x11 instead of
            // one 0x00. This and the widening below need code 1 to stand for the byte 0x00.
            if (!previousFF || t.command != 0) {
                tokens.push_back(std::move(t));
            } else {
                for (int k = 0; k < 4; ++k)
                    tokens.push_back(NibbleToken{0x11, {}});
            }
            previousFF = false;
            continue;
        }
        previousFF = false;
        unsigned char lastCommand = 0;
        for (int p = 0; p < 4; ++p) {
            const std::size_t at = i + 2 * static_cast<std::size_t>(p);
            NibbleToken t{0, {}};
            t.command = static_cast<unsigned char>(PairNibble(data[at], true, codeMap, t.literals) << 4);
            // The last byte of the data is coded only after a literal.
            const bool last = at + 1 == n - 1;
            // If the last two bytes have the codes 2 and 3, the command is 0x2F with the last byte
            // as its literal. Had the first of them been a literal, the last could take its code.
            t.command |= PairNibble(data[at + 1], !last || t.command == 0xF0, codeMap, t.literals);
            lastCommand = t.command;
            tokens.push_back(std::move(t));
        }
        if (lastCommand == 0xFF)
            previousFF = true;
    }
    std::size_t length = 0;
    for (const NibbleToken& t : tokens)
        length += 1 + t.literals.size();
    long need = length >= 24 ? 0 : static_cast<long>(24 - length);
    std::vector<NibbleToken> widened;
    for (NibbleToken& t : tokens) {
        if (need <= 0) {
            widened.push_back(std::move(t));
            continue;
        }
        if ((t.command & 0xF0) != 0) {
            WidenPair(t, decodeMap, need);
            widened.push_back(std::move(t));
            continue;
        }
        // A zero run becomes 0x11 0x11 and two pair bytes for its four
        // trailing bytes, which are then widened as pairs.
        widened.push_back(NibbleToken{0x11, {}});
        widened.push_back(NibbleToken{0x11, {}});
        --need;
        std::size_t next = 0;
        // The single command byte turns into four, so need falls by three before the pairs are
        // widened. Command 0x04 with literal 0xAB, which has no code, gives 0x11 0x11, then 0x1F
        // 0xAB and 0x11.
        NibbleToken pairs[2] = {{0, {}}, {0, {}}};
        for (int half = 0; half < 2; ++half) {
            for (int k = 0; k < 2; ++k) {
                const int bit = 0x08 >> (2 * half + k);
                unsigned char nib = 1;
                if ((t.command & bit) && next < t.literals.size())
                    nib = PairNibble(t.literals[next++], true, codeMap, pairs[half].literals);
                pairs[half].command = static_cast<unsigned char>((pairs[half].command << 4) | nib);
            }
            --need;
        }
        for (NibbleToken& pair : pairs) {
            WidenPair(pair, decodeMap, need);
            widened.push_back(std::move(pair));
        }
    }
    std::vector<unsigned char> out;
    for (const NibbleToken& t : widened) {
        out.push_back(t.command);
        out.insert(out.end(), t.literals.begin(), t.literals.end());
    }
    m_data = std::move(out);
}

int XFPFrameComponentModel::DecompressRovip3(CodeMap decodeMap, int bits)
{
    std::vector<unsigned char> out;
    std::size_t i = 0;
    auto literal = [&](unsigned char& b) {
        if (i >= m_data.size())
            return false;
        b = m_data[i++];
        return true;
    };
    while (i < m_data.size()) {
        const unsigned char command = m_data[i++];
        // A zero run expands to eight bytes: 0x05 0xAA 0xBB gives 00 00 00 00 00 AA 00 BB. Any
        // other command expands to two.
        if ((command & 0xF0) == 0) {
            out.insert(out.end(), 4, 0x00);
            for (int k = 0; k < 4; ++k) {
                unsigned char b = 0x00;
                if ((command & (0x08 >> k)) && !literal(b))
                    return -1;
                out.push_back(b);
            }
            continue;
        }
        for (unsigned char nib : {static_cast<unsigned char>(command >> 4), static_cast<unsigned char>(command & 0xF)}) {
            unsigned char b = 0;
            if (nib == 0xF) {
                if (!literal(b))
                    return -1;
            } else {
                auto it = decodeMap.find(nib);
                if (it == decodeMap.end())
                    return -1;
                b = it->second;
            }
            out.push_back(b);
        }
    }
    if (!DropFrontFill(out, bits))
        return -1;
    m_data = std::move(out);
    return 0;
}

void XFPFrameComponentModel::CompressJuvo2(CodeMap codeMap, CodeMap /*decodeMap*/)
{
    std::vector<unsigned char> data = m_data;
    FillFront(data);
    xfp::BitPacker out;
    for (unsigned char b : data) {
        // Bytes become bit fields of different lengths: 0 for a zero, 10 and four bits for a
        // mapped byte, 11 and eight bits for the rest. A code of 3 goes out as 100011, the literal
        // 0xA5 as 1110100101. The map is asked first, so a zero byte with an entry takes six bits.
        auto it = codeMap.find(b);
        if (it != codeMap.end())
            out.Put(0x20u | (it->second & 0xFu), 6);
        else if (b != 0)
            out.Put(0x300u | b, 10);
        else
            out.Put(0, 1);
    }
    m_data = out.Finish();
}

int XFPFrameComponentModel::DecompressJuvo2(CodeMap decodeMap, int bits)
{
    const long m = (static_cast<long>(bits) + 7) / 8;
    // The bit fields carry no end mark, so the byte count with filler decides when to stop: 100
    // bits are 13 bytes, 16 with filler. Bits left after that are not read.
    const long t = (m + 7) / 8 * 8;
    const std::size_t total = m_data.size() * 8;
    std::size_t pos = 0;
    auto bit = [&](unsigned& v) {
        if (pos >= total)
            return false;
        v = (m_data[pos / 8] >> (7 - pos % 8)) & 1u;
        ++pos;
        return true;
    };
    auto field = [&](int count, unsigned& v) {
        v = 0;
        for (int k = 0; k < count; ++k) {
            unsigned b = 0;
            if (!bit(b))
                return false;
            v = (v << 1) | b;
        }
        return true;
    };
    std::vector<unsigned char> out;
    out.reserve(static_cast<std::size_t>(std::max(t, 0L)));
    for (long s = 0; s < t; ++s) {
        unsigned first = 0;
        if (!bit(first))
            return -1;
        if (first == 0) {
            out.push_back(0x00);
            continue;
        }
        unsigned second = 0;
        unsigned value = 0;
        // The second bit tells a literal of 8 bits from a code of 4.
        if (!bit(second) || !field(second ? 8 : 4, value))
            return -1;
        if (second) {
            out.push_back(static_cast<unsigned char>(value));
            continue;
        }
        auto it = decodeMap.find(static_cast<unsigned char>(value));
        if (it == decodeMap.end())
            return -1;
        out.push_back(it->second);
    }
    if (!DropFrontFill(out, bits))
        return -1;
    m_data = std::move(out);
    return 0;
}
