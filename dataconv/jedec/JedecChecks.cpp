/*
 * Answers narrow questions about a fuse file: whether it fits a device, whether its sums hold,
 * whether its pattern is blank, and what its QF, C or G field says. The device checks run the full
 * reader through ReadFor and judge its result code or the fuses, while the quick queries walk the
 * fields with a cursor and need no device. The log file name, kept behind a mutex, and the reading
 * loops of JedTextReader stand beside them.
 */
#include <mutex>
#include <string>

#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedTextReader.h"
#include "dataconv/jedec/JedecReader.h"
#include "dataconv/jedec/JedecSupport.h"
#include "devicedb/DeviceInfo.h"
#include "fusemap/jesd3/Jesd3.h"

using jesd3::Status;

namespace {

int ReadFor(const char* path, const DeviceInfo& device, std::uint64_t uesBits, JedecImage& img, bool fileOrder = false)
{
    JedecReadRequest request;
    request.uesBits = uesBits;
    request.fileOrder = fileOrder;
    return fnJEDFileReader(path, device, request, img);
}

// Fuses from..to - 1 all holding the value.
bool AllAre(const jedcodec::FuseBits& f, std::uint64_t from, std::uint64_t to, int value)
{
    const auto& bytes = f.Bytes();
    const std::uint8_t whole = value ? 0xFF : 0x00;
    for (std::uint64_t k = from; k < to; ++k) {
        // A whole byte inside the range is compared at once; the 7 added below plus the loop's own
        // step reach the next byte. For fuses 0 to 19, bytes 0 and 1 go whole, then 16 to 19 one
        // by one, because 16 + 8 is past 20. An empty range counts as all equal.
        if (k % 8 == 0 && k + 8 <= to && k / 8 < bytes.size()) {
            if (bytes[static_cast<std::size_t>(k / 8)] != whole)
                return false;
            k += 7;
            continue;
        }
        if (f.Get(k) != value)
            return false;
    }
    return true;
}

// The quick field queries: the fields of a file, each passed over whole,
// until the wanted one.
enum class Wanted { kQf, kC, kG };

// A wanted field that is missing or malformed gives the result 0 and the value 0, just like a
// field that holds 0. Other results mean that the text could not be loaded or has no STX.
long QuickField(const char* path, Wanted wanted, std::uint64_t& value)
{
    value = 0;
    std::string text;
    bool noMemory = false;
    if (!jedcodec::ReadText(path, text, &noMemory))
        return noMemory ? kJedNoMemory : kJedFileError;
    jesd3::Cursor in(text);
    if (!in.SkipPast(jesd3::kStx))
        return kJedNoStxEtx;
    jesd3::DesignField design;
    if (jesd3::ReadDesignField(in, UINT64_MAX / 2, design) != Status::kOk)
        return 0;
    if (design.hasQf && wanted == Wanted::kQf) {
        value = design.qf;
        return 0;
    }
    for (;;) {
        const int c = jesd3::Upper(in.SkipWhite());
        if (c == jesd3::kEnd || !jesd3::IsPrintable(c))
            return 0;
        in.Get();
        std::uint64_t v = 0;
        if (c == 'Q' && wanted == Wanted::kQf && jesd3::Upper(in.Peek()) == 'F') {
            in.Get();
            if (jesd3::ReadDecimal(in, UINT64_MAX / 2, v) == Status::kOk)
                value = v;
            return 0;
        }
        if ((c == 'C' && wanted == Wanted::kC) || (c == 'G' && wanted == Wanted::kG)) {
            const Status s = c == 'C' ? jesd3::ReadHex(in, 0xFFFFFFFFu, v) : jesd3::ReadDecimal(in, 0x7FFFFFFF, v);
            if (s == Status::kOk)
                value = v;
            return 0;
        }
        // The rest of the field goes in one step, so that a letter inside it is not taken for the
        // start of another field.
        if (jesd3::SkipField(in) != Status::kOk)
            return 0;
    }
}

std::mutex g_logMutex;
std::string g_logName;
bool g_logSet = false;

} // namespace

int VerifyJEDECfile(const char* path, DeviceInfo* device, int jtag)
{
    if (!device)
        return kJedNullArgument;
    JedecImage img;
    return ReadFor(path, *device, jedcodec::LogicalUesLength(*device, jtag), img);
}

int ValidDataChecksum(const char* path, DeviceInfo* device, uint16_t& computed, uint16_t& stored)
{
    if (!device)
        return kJedNullArgument;
    JedecImage img;
    const int r = ReadFor(path, *device, device->GetjtagLogicalUESLength(), img);
    // Only a checksum mismatch fills the two outputs; with any other result the caller's values
    // stay as they were.
    if (r == kJedChecksum) {
        computed = img.computedChecksum;
        stored = static_cast<uint16_t>(img.cValue & 0xFFFF);
    }
    return r;
}

int ValidDataPattern(const char* path, DeviceInfo* device)
{
    if (!device)
        return kJedNullArgument;
    JedecImage img;
    const int r = ReadFor(path, *device, device->GetjtagLogicalUESLength(), img, true);
    if (r == kJedNoMemory)
        return r;
    if (r != kJedOk)
        return kJedFileError;
    const jedcodec::DeviceGroups g = jedcodec::Classify(*device);
    const jedcodec::FuseBits& f = img.fileFuses;
    const std::uint64_t n = device->GetFuseNumber();
    const std::uint64_t e = static_cast<std::uint64_t>(device->GetERow()) * device->GetELength();
    // The last e fuses are set apart from the array before them: with n = 1000 and e = 200 the
    // array is 0 to 799 and the rest 800 to 999. An e above n gives 0 instead of wrapping.
    const std::uint64_t a = n > e ? n - e : 0;
    // A blank pattern is judged by the fuses themselves.
    if (g.juvo2) {
        // The whole range goes first, since a file of all ones would pass the array test too.
        if (AllAre(f, 0, n, 1))
            return kJedBlankAllOne;
        if (AllAre(f, 0, a, 1))
            return kJedBlankArrayOne;
    } else if (AllAre(f, 0, n, 0)) {
        return kJedBlankAllZero;
    }
    if (g.zelmoPlus) {
        if (AllAre(f, 0, a, 0))
            return kJedBlankArrayZero;
        // With e at 0 the range would be empty, and AllAre would report it as blank.
        if (e != 0 && AllAre(f, a, n, 0))
            return kJedBlankFlashZero;
    }
    return kJedOk;
}

int ValidTransmissionChecksum(const char* path, uint16_t& computed, uint16_t& stored)
{
    computed = stored = 0;
    std::string bytes;
    if (!path || !*path || !jedcodec::ReadDataBytes(path, bytes))
        return 0;
    const jesd3::Transmission t = jesd3::FindTransmission(bytes);
    if (!t.hasStx || !t.hasEtx)
        return 0;
    computed = jesd3::TransmissionSum(bytes, t.stx, t.etx, false);
    stored = t.hasStored ? t.stored : 0;
    // A sum of 0, stored or missing, passes without a comparison; computed still holds the real
    // sum.
    if (stored == 0 || stored == computed)
        return 1;
    // A file written with CR LF line ends and copied with LF only keeps its sum.
    const uint16_t crlf = jesd3::TransmissionSum(bytes, t.stx, t.etx, true);
    if (stored == crlf) {
        computed = crlf;
        return 1;
    }
    return 0;
}

unsigned long ues_edit_read_num(const char* path)
{
    std::uint64_t v = 0;
    const long r = QuickField(path, Wanted::kQf, v);
    // An error code comes back wrapped to the top of the unsigned range: -1 becomes the largest
    // unsigned long, so a caller has to cast to long to see it.
    return r < 0 ? static_cast<unsigned long>(r) : static_cast<unsigned long>(v);
}

int Jedec_read_Checksum(const char* path, unsigned long& checksum)
{
    std::uint64_t v = 0;
    checksum = 0;
    const long r = QuickField(path, Wanted::kC, v);
    checksum = static_cast<unsigned long>(v);
    return static_cast<int>(r);
}

int Jedec_read_Secure(const char* path)
{
    std::uint64_t v = 0;
    const long r = QuickField(path, Wanted::kG, v);
    return r < 0 ? static_cast<int>(r) : static_cast<int>(v);
}

void SetLogFileName(const char* name)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logName = name ? name : "";
    g_logSet = name != nullptr;
}

std::string GetLogFileName()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    return g_logSet ? g_logName : std::string();
}

std::string TakeLogFileName()
{
    // Reading and clearing under one lock means that a name goes to one taker only.
    std::lock_guard<std::mutex> lock(g_logMutex);
    std::string name = g_logSet ? g_logName : std::string();
    g_logName.clear();
    g_logSet = false;
    return name;
}

bool JedTextReader::Open(const char* path)
{
    *this = JedTextReader();
    return path && jedcodec::ReadDataBytes(path, m_text);
}

bool JedTextReader::NextLine()
{
    if (m_pos >= m_text.size())
        return false;
    std::size_t nl = m_text.find('\n', m_pos);
    if (nl == std::string::npos)
        nl = m_text.size();
    m_line = m_text.substr(m_pos, nl - m_pos);
    // A last line without a line end puts this one past the text: for "ab\ncd" the position goes
    // 0, 3, 6, which is why the test above uses >=.
    m_pos = nl + 1;
    if (m_line.size() >= 2)
        for (char& c : m_line)
            if (c == '\t')
                c = ' ';
    m_linePos = 0;
    m_haveLine = true;
    return true;
}

int JedTextReader::NextToken(const char* separators)
{
    // CR and LF always separate, so the CR of a CR LF line never sticks to the last token.
    const std::string seps = std::string(separators ? separators : "") + "\r\n";
    auto next = [&]() {
        const std::size_t start = m_line.find_first_not_of(seps, m_linePos);
        if (start == std::string::npos) {
            m_linePos = m_line.size();
            return false;
        }
        std::size_t end = m_line.find_first_of(seps, start);
        if (end == std::string::npos)
            end = m_line.size();
        m_token = m_line.substr(start, end - start);
        m_linePos = end;
        return true;
    };
    // The current line is used up first. The "//" test holds for its later tokens too: in "a // b"
    // the second call drops the rest of the line and goes on with the next.
    if (m_haveLine && next() && m_token.rfind("//", 0) != 0)
        return 0;
    while (NextLine()) {
        if (next() && m_token.rfind("//", 0) != 0)
            return 0;
    }
    m_token.clear();
    m_haveLine = false;
    return 1;
}

unsigned char JedTextReader::NextByte()
{
    if (m_pos >= m_text.size()) {
        // Set by the read that finds nothing left, not by the one that takes the last byte, so a 0
        // byte in the data can be told from the end.
        m_eof = true;
        return 0;
    }
    return static_cast<unsigned char>(m_text[m_pos++]);
}
