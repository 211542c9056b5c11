#include "algorithm/runner/RunnerText.h"

#include <climits>

#include "fusedata/SvpData.h"

namespace svprunner {

namespace {

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The bytes of the field's first row that hold its bits.
template <class Visit>
void VisitFirstRow(SVFDataField& field, Visit visit)
{
    const int pointer = field.GetRowPointer();
    const int width = field.GetRowWidth(1);
    field.ResetRowPointer();
    const BByteBuffer* row = field.GetCurrentRow();
    field.SetRowPointer(pointer);
    if (row == nullptr)
        return;
    const long long bytes = (static_cast<long long>(width) + 7) / 8;
    const long long size = row->GetTotalSize();
    for (long long i = size - bytes < 0 ? 0 : size - bytes; i < size; ++i)
        visit(row->ReadData(static_cast<int>(i)));
}

} // namespace

bool ContainsAfterFirst(std::string_view text, std::string_view word)
{
    if (word.empty() || text.size() < word.size() + 1)
        return false;
    for (std::size_t at = 1; at + word.size() <= text.size(); ++at) {
        std::size_t k = 0;
        while (k < word.size() && LowerAscii(text[at + k]) == LowerAscii(word[k]))
            ++k;
        if (k == word.size())
            return true;
    }
    return false;
}

int LeadingDecimal(std::string_view text)
{
    text = TrimStart(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

unsigned char AlignedByte(const BByteBuffer& buffer, int n, int i)
{
    const long long at = static_cast<long long>(ByteCount(buffer)) - n + i;
    if (at < 0 || at > INT_MAX)
        return 0;
    return buffer.ReadData(static_cast<int>(at));
}

void AppendByte(BByteBuffer& buffer, unsigned char byte)
{
    BByteBuffer* last = buffer.GetLastBlock(&buffer);
    if (!last->WriteData(byte))
        last->AllocateNewBlock()->WriteData(byte);
}

void StoreAligned(BByteBuffer& row, const BByteBuffer& value)
{
    const int n = ByteCount(row);
    for (int i = 0; i < n; ++i)
        row.WriteData(i, AlignedByte(value, n, i));
}

std::string FirstRowBits(SVFDataField& field)
{
    std::string bits;
    VisitFirstRow(field, [&bits](unsigned char b) {
        for (int k = 7; k >= 0; --k)
            bits += ((b >> k) & 1) ? '1' : '0';
    });
    return bits;
}

std::string FirstRowHex(SVFDataField& field)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "0x";
    VisitFirstRow(field, [&out](unsigned char b) {
        out += digits[b >> 4];
        out += digits[b & 15];
    });
    return out;
}

} // namespace svprunner
