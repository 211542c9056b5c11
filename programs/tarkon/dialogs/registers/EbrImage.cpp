#include "programs/tarkon/dialogs/registers/EbrImage.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#include "dataconv/jedec/ConvUtil.h"
#include "devicedb/DeviceRegisterLists.h"
#include "platform/filewriter/AtomicFile.h"
#include "platform/xmlwalker/XmlWalker.h"

namespace dialogs {

namespace {

constexpr std::size_t kRowWords = 18;
// A row counter past this starts no further pass of the four-pass walk.
constexpr int kLastPassStart = 192;

// The five bits of j in reverse order.
constexpr std::array<std::uint8_t, 32> kRev5 = [] {
    std::array<std::uint8_t, 32> table{};
    for (int j = 0; j < 32; ++j)
        for (int b = 0; b < 5; ++b)
            table[static_cast<std::size_t>(j)] |= static_cast<std::uint8_t>(((j >> b) & 1) << (4 - b));
    return table;
}();

int Rev5(int j)
{
    return kRev5[static_cast<std::size_t>(j & 31)];
}

// The row bit that image bit k of a row takes in one pass.
int OnePassPlace(int k)
{
    if (k < 32)
        return Rev5(k);
    if (k < 64)
        return 33 + Rev5(k - 32);
    if (k < 96)
        return 104 - Rev5(k - 64);
    if (k == 96)
        return 32;
    return 144 - Rev5(k - 96);
}

int FourPassBase(int counter)
{
    if (counter <= 64)
        return 0;
    if (counter <= 128)
        return 2;
    if (counter <= 192)
        return 1;
    return 3;
}

int RowBytes(EbrScheme scheme, std::size_t count)
{
    if (scheme == EbrScheme::kOnePass)
        return count >= kRowWords ? 16 : std::max(0, static_cast<int>(count) - 2);
    return count >= kRowWords ? 4 : std::max(0, static_cast<int>(count) - 14);
}

// Row bit j is bit 7 - j % 8 of the row's word j / 8; a row holds 8 bits a
// word, so a word the fill writes keeps only its low 8 bits.
bool RowBit(const std::vector<CControlEBRBit>& words, const EbrRow& row, std::size_t j)
{
    return (words[row.first + j / 8].GetValue() >> (7 - j % 8)) & 1;
}

void KeepRowBytes(std::vector<CControlEBRBit>& words, const EbrRow& row)
{
    for (std::size_t w = 0; w < row.count; ++w)
        words[row.first + w].SetValue(words[row.first + w].GetValue() & 0xFF);
}

void SetRowBit(std::vector<CControlEBRBit>& words, const EbrRow& row, std::size_t j, bool one)
{
    CControlEBRBit& word = words[row.first + j / 8];
    const int mask = 1 << (7 - j % 8);
    word.SetValue(one ? word.GetValue() | mask : word.GetValue() & ~mask);
}

// Calls visit(row, bytes, place) for each row the scheme walks, in order,
// until it returns false; place maps an image bit of the row to its row bit.
template <class Visit>
void WalkRows(const std::vector<EbrRow>& rows, EbrScheme scheme, Visit visit)
{
    if (rows.empty())
        return;
    if (scheme == EbrScheme::kOnePass) {
        for (const EbrRow& row : rows)
            if (!visit(row, RowBytes(scheme, row.count), [](int k) { return OnePassPlace(k); }))
                return;
        return;
    }
    int counter = 0;
    for (std::size_t at = 0;; ++at) {
        if (at == rows.size()) {
            if (counter > kLastPassStart)
                return;
            at = 0;
        }
        const int base = FourPassBase(++counter);
        if (!visit(rows[at], RowBytes(scheme, rows[at].count), [base](int k) { return base + 4 * Rev5(k); }))
            return;
    }
}

} // namespace

EbrScheme EbrSchemeOf(const char* family)
{
    const std::string name = family ? family : "";
    return name == "Tavrin" || name == "Tavrin-ES" ? EbrScheme::kFourPasses : EbrScheme::kOnePass;
}

std::vector<EbrRow> EbrRowsByAddress(const std::vector<CControlEBRBit>& words)
{
    std::vector<EbrRow> rows;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (rows.empty() || words[i].GetAddress() != words[rows.back().first].GetAddress())
            rows.push_back({i, 0});
        ++rows.back().count;
    }
    return rows;
}

std::vector<EbrRow> EbrRowsOf18(const std::vector<CControlEBRBit>& words)
{
    std::vector<EbrRow> rows;
    for (std::size_t at = 0; at < words.size(); at += kRowWords)
        rows.push_back({at, std::min(kRowWords, words.size() - at)});
    return rows;
}

bool FillEbrRows(std::vector<CControlEBRBit>& words, const std::vector<EbrRow>& rows, EbrScheme scheme,
                 const std::function<int()>& next)
{
    bool ended = false;
    WalkRows(rows, scheme, [&](const EbrRow& row, int bytes, auto place) {
        const std::size_t rowBits = 8 * row.count;
        int read = 0;
        for (; read < bytes; ++read) {
            const int byte = next();
            if (byte < 0) {
                ended = true;
                break;
            }
            if (read == 0)
                KeepRowBytes(words, row);
            // A place beyond a short row's own words is dropped, so a short
            // row never reaches into the next one.
            for (int b = 0; b < 8; ++b) {
                const int at = place(8 * read + b);
                if (at >= 0 && static_cast<std::size_t>(at) < rowBits)
                    SetRowBit(words, row, static_cast<std::size_t>(at), ((byte >> b) & 1) == 0);
            }
        }
        return !ended;
    });
    return ended;
}

bool FillEbrBlock(std::vector<CControlEBRBit>& words, EbrScheme scheme, const std::function<int()>& next)
{
    return FillEbrRows(words, EbrRowsOf18(words), scheme, next);
}

std::vector<std::uint8_t> EbrBlockImage(const std::vector<CControlEBRBit>& words, const std::vector<EbrRow>& rows,
                                        EbrScheme scheme)
{
    std::vector<std::uint8_t> image;
    WalkRows(rows, scheme, [&](const EbrRow& row, int bytes, auto place) {
        const std::size_t rowBits = 8 * row.count;
        for (int b = 0; b < bytes; ++b) {
            int byte = 0;
            for (int j = 0; j < 8; ++j) {
                const int at = place(8 * b + j);
                // A bit a short row lacks reads as an erased one.
                const bool rowBit = at >= 0 && static_cast<std::size_t>(at) < rowBits &&
                                    RowBit(words, row, static_cast<std::size_t>(at));
                if (!rowBit)
                    byte |= 1 << j;
            }
            image.push_back(static_cast<std::uint8_t>(byte));
        }
        return true;
    });
    return image;
}

std::string MemoryText(const std::vector<std::uint8_t>& bytes, std::size_t perLine, bool breakAfterLast)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2 + bytes.size() / (perLine ? perLine : 1) * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
        if (perLine != 0 && (i + 1) % perLine == 0 && (breakAfterLast || i + 1 < bytes.size()))
            text += "\r\n";
    }
    return text;
}

std::vector<std::uint8_t> ReadMemoryText(const std::string& text, std::size_t limit)
{
    std::vector<std::uint8_t> bytes;
    int high = -1;
    for (const char c : text) {
        if (bytes.size() >= limit)
            break;
        if (XmlWalker::IsWhiteSpace(c))
            continue;
        // A character that is no hex digit counts 0.
        const int v = std::max(HexDigitValue(static_cast<unsigned char>(c)), 0);
        if (high < 0) {
            high = v;
            continue;
        }
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | v));
        high = -1;
    }
    return bytes;
}

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.clear();
    std::vector<char> buffer(1 << 16);
    while (bytes.size() < limit) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0)
            break;
        const std::size_t n = std::min(got, limit - bytes.size());
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return !in.bad();
}

bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    platform::AtomicFile file;
    if (!file.Open(path))
        return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size()) {
        file.Discard();
        return false;
    }
    return file.Commit();
}

} // namespace dialogs
