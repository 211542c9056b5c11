// The SDR and SIR statements: the scan length, the TDI items (image data,
// patterns, addresses, header and trailer bits, hex literals), the trailer
// shift and the single-item forms; then the TDO and MASK parts with their
// expected data, the verification and the read-back capture.

#include <algorithm>

#include "cable/CableLink.h"
#include "vecscript/ScriptEngine.h"
#include "vecscript/ScriptText.h"
#include "vecscript/VecScript.h"

namespace vecscript {

namespace {

// A whole image in one scan is bounded: no flash comes near it.
constexpr int64_t kMaxScanBits = int64_t{1} << 31;

struct PatternLimit {
    // Matched as a substring of the item, and the first match in the table wins. The closing
    // bracket keeps the entries apart: PATTERN[1] is not found inside PATTERN[128].
    const char* item;
    int bits; // -1: all the remaining bits
};

// Each limit is the bracketed byte count times eight, so PATTERN[256] takes at most 2048 bits;
// PATTERN[0] takes one byte and PATTERN[-1] whatever is left. PATTERN[1] and PATTERN[2] are absent
// because ScanItems gives them a fixed width and a different rule at the end of the image.
const PatternLimit kTdiPatterns[] = {
    {"PATTERN[-1]", -1},    {"PATTERN[128]", 1024},  {"PATTERN[256]", 2048},
    {"PATTERN[512]", 4096}, {"PATTERN[1024]", 8192}, {"PATTERN[0]", 8},
};

// The hex of bytes read from an image: last byte first, each reversed, so
// that the image's first bit is the first bit shifted; a break after every
// 40 bytes.
std::string ImageHex(const std::vector<uint8_t>& bytes)
{
    // Scan hex is shifted from its last digit, least significant bit first, so both the byte order
    // and the bits of each byte must be turned round. Bytes 01 02 give "4080", and the first bit
    // out is the top bit of 01.
    std::string hex;
    size_t written = 0;
    for (size_t k = bytes.size(); k-- > 0;) {
        hex += Hex2(ReverseBits(bytes[k]));
        // Here written is still the index of the byte just added, so the first break follows byte
        // 41 and later ones come every 40 bytes. The breaks stay in the hex, and whoever reads its
        // digits one by one must skip them.
        if (written != 0 && written % 40 == 0)
            hex += "\n\t\t";
        ++written;
    }
    return hex;
}

// Gives three bytes, hence the 24 bits that ScanItems counts for an address. The value is reversed
// as a whole before it is cut into bytes, for the same shift order as ImageHex.
std::string AddressHex(uint32_t value)
{
    const uint32_t r = Reverse24(value);
    return Hex2(r >> 16) + Hex2(r >> 8) + Hex2(r);
}

// Upper case digits only. TrailerShift relies on this to pass over the line breaks and tabs that
// ImageHex put between the digits.
bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

} // namespace

// Working state of one statement, created in fnScanRegister. The TDI side fills the text and the
// literal; ScanExpected then either sends the text as it is or builds its own scan from the
// literal and the expected bytes.
struct ScriptEngine::ScanBuild {
    bool dr = true;
    int length = 0;
    std::string text;       // the statement text after the keyword
    // Needed beside the text because a TDO list rebuilds the TDI part from these digits, for the
    // vector line and for the cable array.
    std::string tdiLiteral; // hex digits of the TDI
    bool list = false;
    // TDO side.
    int64_t tdoBits = 0;
    // In image order, the first byte being the first one compared. Each data item of a TDO list
    // replaces the contents, except that identification bytes in a row accumulate and HDR puts its
    // bits in front of what is there.
    std::vector<uint8_t> expected;
    int expectedCount = 0; // bytes, or a code -97, -99, -100
    // True while the last data item was an identification byte, so that the next one is appended
    // instead of replacing it. Any other data item resets it through setExpected.
    bool idBytes = false;
    // Where the filler goes in the cable arrays. Zero or more is the number of filler bytes before
    // the expected data; -1 puts one filler byte after two data bytes, and -2 puts one after four.
    int marker = 0;
    // One mask bit for each expected bit, packed from the top bit down. It is filled by an HDR
    // item of the TDO list or by h83 in the mask list, and the latter overwrites the former.
    std::vector<uint8_t> maskBuffer;
    bool hasMaskBuffer = false;
    std::string maskText;
    int maskKind = 0; // 0 none, 1 A, 2 B, 3 C, 4 list
};

// Moves the hex down by tdrLength bits, keeping its digit count, and sends the bits that fall off
// the end as a scan of their own first. With a length of 1, "A5" becomes "52"; the lost bit 1 and
// an added 0 go out as "SDR 2 TDI(02 ) ;". The caller makes sure that the length is above zero.
bool ScriptEngine::TrailerShift(std::string& hex)
{
    const int t = m_run.tdrLength;
    // The leading zeros fill the top of the hex as the data moves down, which is what keeps its
    // length, and so the bit count of the main scan, unchanged.
    std::string bin(static_cast<size_t>(t), '0');
    for (char c : hex) {
        if (!IsHexDigit(c))
            continue;
        const int v = fnHexValue(c);
        for (int j = 3; j >= 0; --j)
            bin += (v >> j) & 1 ? '1' : '0';
    }
    std::string dropped = bin.substr(bin.size() - static_cast<size_t>(t));
    const std::string kept = bin.substr(0, bin.size() - static_cast<size_t>(t));
    hex.clear();
    // What is kept has exactly four bits for every digit read, so no partial group is lost here.
    for (size_t i = 0; i + 4 <= kept.size(); i += 4) {
        int v = 0;
        for (size_t j = 0; j < 4; ++j)
            v = v << 1 | (kept[i + j] == '1');
        hex += fnHexDigitChar(v);
        if ((i / 4) % 80 == 79)
            hex += "\n\t\t";
    }
    // The added zero is the last character and therefore the first bit shifted; it is the reason
    // for the length t + 1 in the command.
    dropped += "0";
    // With no bit set among the dropped ones no extra scan is sent, but hex has already been moved
    // and stays so.
    if (dropped.find('1') == std::string::npos)
        return true;
    // Padding goes in front, the most significant end, so the t + 1 bits that are really shifted
    // keep their place.
    while (dropped.size() % 8 != 0)
        dropped.insert(dropped.begin(), '0');
    std::string bytes;
    for (size_t i = 0; i < dropped.size(); i += 8) {
        int v = 0;
        for (size_t j = 0; j < 8; ++j)
            v = v << 1 | (dropped[i + j] == '1');
        bytes += Hex2(static_cast<unsigned>(v));
    }
    const std::string command = "SDR " + std::to_string(t + 1) + " TDI(" + bytes + " ) ;\n";
    // An open vector file takes the command whatever the output mode is; the cable is used only
    // when no file is open and the run is live.
    if (VectorOpen()) {
        WriteVector(command);
        return true;
    }
    if (Mode() != Output::Live)
        return true;
    if (Play(command) != 0) {
        m_error = "Processing Error...\n";
        return false;
    }
    // ScanExpected plays this again before each new compare of a retry loop and clears it when the
    // loop is done.
    if (m_loopCount >= 1)
        m_pendingLoopCommand = command;
    return true;
}

// Items of a TDI list, each but the last adding bits and hex; false with
// the statement ended (`ended` true when the image is used up).
bool ScriptEngine::ScanItems(const std::string& tdi, int length, ScanBuild& b, std::string& hex)
{
    // Splits at every plus sign. A list that ends in a plus gives an empty last item, which adds
    // nothing below.
    std::vector<std::string> items;
    size_t at = 0;
    while (true) {
        const size_t plus = tdi.find('+', at);
        items.push_back(
            Trim(std::string_view(tdi).substr(at, plus == std::string::npos ? std::string::npos : plus - at)));
        if (plus == std::string::npos)
            break;
        at = plus + 1;
    }
    int64_t bits = 0;
    const int64_t image = 8 * static_cast<int64_t>(m_run.dataSize);
    // Returns 0 when data was added, 1 when the image was already used up and -1 on failure. The
    // callers must keep 1 and -1 apart, since the first ends the statement as a success.
    const auto readImage = [&](const std::string& name, int64_t limit, bool countBytes) -> int {
        const int64_t remaining = image - m_burstPosition;
        if (remaining <= 0) {
            m_endOfData = true;
            return 1; // the statement ends, nothing shifted
        }
        // The last scan may be shorter than the pattern asks for: with an image of 2400 bits and
        // the position at 2048, a limit of 2048 yields 352 bits.
        const int64_t n = limit < 0 ? remaining : std::min(remaining, limit);
        std::vector<uint8_t> read;
        if (fnReadBurstBits(static_cast<int>(std::min(n, kMaxScanBits)), read, name) < 0)
            return -1;
        // The host may stop the run from its progress callback: a scan it
        // stopped is not shifted, and the run does not end as a success.
        for (size_t k = 0; k < read.size(); ++k) {
            if (g_bstop) {
                m_error = "Process aborted by user.\n";
                return -1;
            }
            // Patterns count progress byte by byte here; a named data buffer reports its position
            // once, before the read.
            if (countBytes)
                ReportAtTens(m_progress + 1);
        }
        hex += ImageHex(read);
        bits += n;
        // The data loop of the script has to learn about the end on the scan that takes the last
        // bits, not on the next one, which would find nothing.
        if (image - m_burstPosition <= 0)
            m_endOfData = true;
        return 0;
    };
    // The last item is left out because it follows other rules: it may be the trailer, and a
    // literal there is counted by its digits.
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        const std::string& item = items[i];
        bool isBuffer = false;
        for (const ScriptDataBuffer& d : m_data)
            isBuffer = isBuffer || d.name == item;
        if (isBuffer) {
            if (m_burstPosition > 0)
                Report(static_cast<uint32_t>(m_burstPosition / 8));
            const int r = readImage(item, 2048, false);
            // Used-up data returns true with the text empty, which fnScanRegister takes as a
            // statement that succeeded without a shift.
            if (r != 0)
                return r > 0 ? (b.text.clear(), true) : false;
            continue;
        }
        bool pattern = false;
        for (const PatternLimit& p : kTdiPatterns) {
            if (!Contains(item, p.item))
                continue;
            pattern = true;
            const int r = readImage("PATTERN", p.bits, true);
            if (r != 0)
                return r > 0 ? (b.text.clear(), true) : false;
            break;
        }
        if (pattern)
            continue;
        // These two read their full 16 or 32 bits even when less of the image is left, and do not
        // end the statement; they only mark the end of data, which has to be judged before the
        // read.
        if (Contains(item, "PATTERN[1]") || Contains(item, "PATTERN[2]")) {
            const int n = Contains(item, "PATTERN[1]") ? 16 : 32;
            m_attrs.patternRead = true;
            if (image - m_burstPosition <= n)
                m_endOfData = true;
            std::vector<uint8_t> read;
            if (fnReadBurstBits(n, read, "PATTERN") < 0)
                return false;
            hex += ImageHex(read);
            bits += n;
            ReportAtTens(m_endOfData ? 0 : static_cast<uint32_t>((m_burstPosition + 7) / 8));
            continue;
        }
        // A script variable is taken as a flash address. It is also kept in m_sectorAddress and
        // shown, as a comment in the vector file or as progress on a live run.
        if (const ScriptIntVar* v = fnFindIntVar(item)) {
            m_sectorAddress = static_cast<uint32_t>(v->value);
            if (VectorOpen())
                fnWriteComment(Format("// Address %.6Xh\n", m_sectorAddress));
            else
                Report(m_sectorAddress);
            hex += AddressHex(m_sectorAddress);
            bits += 24;
            continue;
        }
        // The bit count is the exact header length while the hex is filled with whole zero bytes:
        // a header of 1 bit adds 1 to the count and "00" to the hex. A header length of 0 adds
        // nothing.
        if (Contains(item, "HDR")) {
            bits += m_run.hdrLength;
            for (int k = 0; k < (m_run.hdrLength + 7) / 8; ++k)
                hex += "00";
        } else if (item == "0" || item == "00") {
            // Both spellings stand for a single bit in this position, whereas "00" as the last
            // item counts as eight.
            bits += 1;
            hex += item;
        } else if (item == "0000") {
            bits += 16;
            hex += item;
        } else if (item == "02") {
            bits += 3;
            hex = "2";
        } else if (item == "200") {
            bits += 11;
            hex = "200";
        } else if (item.size() == 2) {
            bits += 8;
            hex += item;
        } else {
            // The one place where the length written in the statement enters a list; all other
            // items bring their own width.
            bits += length;
            hex += item;
        }
    }
    std::string last = items.back();
    if (!last.empty()) {
        // No bits are added for the trailer, since TrailerShift keeps the length of the hex and
        // sends the surplus separately.
        if (m_run.tdrLength > 0 && Contains(last, "TDR")) {
            if (!TrailerShift(hex))
                return false;
        } else {
            // With a trailer length of zero the TDR item vanishes, so the same script serves a
            // chain without trailing devices.
            if (Contains(last, "TDR"))
                last.clear();
            hex += last;
            bits += last == "0" ? 1 : last == "00" ? 8 : 4 * static_cast<int64_t>(last.size());
        }
    }
    // The sum of the items replaces the length the script gave: "A5 + 0" becomes "9 TDI(A50)". A
    // sum of 0 prints no digit because of the precision in "%.d", but the text is still not empty
    // and so is not mistaken for used-up data.
    b.text = Format("%.d", static_cast<int>(std::min(bits, kMaxScanBits))) + " TDI(" + hex + ")";
    return true;
}

// Takes the text after the keyword, such as "8 TDI(9F) TDO(00)". It checks the syntax, turns the
// TDI part into a ScanBuild, and either sends the scan itself or, when a TDO part follows, leaves
// the sending to ScanExpected. False means m_error holds the reason.
bool ScriptEngine::fnScanRegister(bool dataRegister, const std::string& argument)
{
    // Must come first, so that capture, compare and blank check settings of the previous statement
    // do not act on this one.
    m_attrs.ClearForStatement();
    m_error.clear();
    if (g_bstop) {
        m_error = "Process aborted by user.\n";
        return false;
    }
    const size_t sep = argument.find_first_of(" \t\n");
    if (sep == std::string::npos) {
        m_error = "Syntax Error.\n";
        return false;
    }
    ScanBuild b;
    b.dr = dataRegister;
    b.length = ToInt(argument.substr(0, sep));
    if (b.length < 1) {
        m_error = "Invalid Bit Length.\n";
        return false;
    }
    const std::string rest = TrimLeft(std::string_view(argument).substr(sep));
    if (!StartsWith(rest, "TDI")) {
        m_error = "'TDI' keyword expected.\n";
        return false;
    }
    const std::string afterTdi = TrimLeft(std::string_view(rest).substr(3));
    if (!StartsWith(afterTdi, "(")) {
        m_error = "Syntax Error.\n '(' expected after TDI.\n";
        return false;
    }
    const size_t close = afterTdi.find(')');
    if (close == std::string::npos) {
        m_error = "Syntax Error.\n ')' expected after TDI data.\n";
        return false;
    }
    // The opening bracket is character 0, so close - 1 characters from index 1 are the content
    // without either bracket. Blanks are cut at the end only, and the keywords compared below must
    // follow the bracket directly.
    const std::string tdi = TrimRight(std::string_view(afterTdi).substr(1, close - 1));
    const std::string tdoPart = TrimLeft(std::string_view(afterTdi).substr(close + 1));

    if (Contains(tdi, "+")) {
        b.list = true;
        std::string hex;
        if (!ScanItems(tdi, b.length, b, hex))
            return false;
        if (b.text.empty())
            return true; // the image is used up
        b.tdiLiteral = hex;
        // A single-item TDO travels inside the text and is played as written. One with a plus is
        // left out, because ScanExpected builds that whole line anew.
        if (!tdoPart.empty() && !Contains(tdoPart, "+"))
            b.text += " " + tdoPart;
    } else if (tdi == "SPI_DEVICE") {
        b.text = Format("%d TDI( ", b.length) + Format("%d )", m_run.spiIndex);
        b.tdiLiteral = Format("%d", m_run.spiIndex);
    } else if (tdi == "SPI_PROGRAM") {
        // An instruction set by the option setter takes precedence; "38" is used when none was
        // set.
        const std::string instruction = m_run.spiInstruction.empty() ? "38" : m_run.spiInstruction;
        b.text = Format("%d TDI(", b.length) + instruction + ")";
        b.tdiLiteral = instruction;
        // Cleared on every SPI_PROGRAM before the test below, so a value from an earlier run of
        // the statement cannot linger.
        m_juvo2Flag = false;
        if (m_run.rovip3Device == 1 && m_run.sspiMode == 0)
            m_rovip3Counter = 1;
        if (m_run.juvo2Device == 1 && m_run.sspiMode == 0)
            m_juvo2Flag = true;
    } else if (const ScriptIntVar* v = fnFindIntVar(tdi)) {
        // Unlike an address inside a list, this one keeps the length given in the statement.
        b.tdiLiteral = AddressHex(static_cast<uint32_t>(v->value));
        b.text = Format("%d TDI(", b.length) + b.tdiLiteral + " )";
    } else {
        // A plain literal is passed on whole, including any TDO and MASK text, which is where
        // ScanExpected later looks for the ID placeholders.
        b.text = argument;
        b.tdiLiteral = tdi;
    }
    if (!tdoPart.empty())
        return ScanExpected(b, dataRegister, tdoPart);

    const std::string command = (dataRegister ? "SDR " : "SIR ") + b.text + " ;\n";
    // The order matters: a live run plays the command and does not write it, and the file is used
    // in the other modes.
    if (Mode() == Output::Live) {
        if (Play(command) != 0) {
            m_error = "Processing Error...\n";
            return false;
        }
    } else if (VectorOpen()) {
        WriteVector(command);
    }
    return true;
}

// ---- TDO and MASK ----

namespace {

// Steps the index for the TDO text once it is negative, each such step having written one filler
// byte. From -100 (code -99) comes one FF, then bytes 1 and 0; from -101 (code -100) one FF, then
// bytes 3 to 0; from -98 (code -97) two FF, then byte 0. An index of -1 stays, so everything after
// the data is filler.
int NextNegative(int index)
{
    switch (index) {
    case -100: return 1;
    case -99: return 0;
    case -101: return 3;
    case -98: return -99;
    default: return index;
    }
}

} // namespace

// Handles everything after the TDI part. A TDO with a plus is turned into expected bytes, then
// into cable arrays and, with a vector file open, into a text line; without a plus the statement
// text is used as it stands. The mask is treated the same way, and the scan is written, played or
// compared at the end.
bool ScriptEngine::ScanExpected(ScanBuild& b, bool dataRegister, const std::string& tdoPart)
{
    if (StartsWith(tdoPart, "MASK")) {
        m_error = "Syntax Error: 'TDO' expected.\n";
        return false;
    }
    if (!StartsWith(tdoPart, "TDO")) {
        m_error = "'TDO' keyword expected.\n";
        return false;
    }
    const std::string afterTdo = TrimLeft(std::string_view(tdoPart).substr(3));
    if (!StartsWith(afterTdo, "(")) {
        m_error = "Syntax Error.\n '(' expected after TDO.\n";
        return false;
    }
    const size_t close = afterTdo.find(')');
    if (close == std::string::npos) {
        m_error = "Syntax Error.\n ')' expected after TDO data.\n";
        return false;
    }
    const std::string tdoText = TrimRight(std::string_view(afterTdo).substr(1, close - 1));
    const std::string maskPart = TrimLeft(std::string_view(afterTdo).substr(close + 1));
    const uint8_t deviceByte = static_cast<uint8_t>(m_run.deviceId & 0xFF);
    const uint8_t vendorByte = static_cast<uint8_t>(m_run.vendorId & 0xFF);

    // Fixed digits around the low byte of the device ID: with 16 hex as that byte, "_ID_" turns
    // into "00016" and "__ID__" into "016FF".
    static const struct {
        const char* text;
        const char* before;
        const char* after;
    } kPlaceholders[] = {{"_ID_", "000", ""}, {"__ID__", "0", "FF"}, {"___ID___", "0000000", ""}};
    bool placeholder = false;
    for (const auto& p : kPlaceholders) {
        // The whole text has to match, because "_ID_" also occurs inside the two longer names.
        if (tdoText != p.text)
            continue;
        placeholder = true;
        const size_t at = b.text.find(p.text);
        if (at != std::string::npos)
            b.text = TrimRight(std::string_view(b.text).substr(0, at)) + p.before + Hex2(deviceByte) + p.after +
                     b.text.substr(at + std::string(p.text).size());
        break;
    }
    const bool list = !placeholder && Contains(tdoText, "+");
    const int64_t image = 8 * static_cast<int64_t>(m_run.dataSize);
    const auto remaining = [&]() { return image - m_burstPosition; };
    if (list) {
        std::vector<std::string> items;
        size_t at = 0;
        while (true) {
            const size_t plus = tdoText.find('+', at);
            items.push_back(
                Trim(std::string_view(tdoText).substr(at, plus == std::string::npos ? std::string::npos : plus - at)));
            if (plus == std::string::npos)
                break;
            at = plus + 1;
        }
        // Replaces rather than appends, while the bit count in tdoBits keeps growing over all
        // items. Ending a row of identification bytes is part of its job.
        const auto setExpected = [&](std::vector<uint8_t> bytes, int count) {
            b.expected = std::move(bytes);
            b.expectedCount = count;
            b.idBytes = false;
        };
        const auto progress = [&](uint32_t n) { ReportAtTens(m_progress + n); };
        for (size_t i = 0; i + 1 < items.size(); ++i) {
            const std::string& item = items[i];
            bool isBuffer = false;
            for (const ScriptDataBuffer& d : m_data)
                isBuffer = isBuffer || d.name == item;
            if (item == "DEVICE_ID" || item == "VENDOR_ID") {
                // Identification bytes one after another are all kept.
                const uint8_t id = item == "DEVICE_ID" ? deviceByte : vendorByte;
                // The first identification byte of a row drops whatever an earlier item left.
                // DEVICE_ID + VENDOR_ID then gives two expected bytes, device first, and 16 bits.
                if (!b.idBytes)
                    b.expected.clear();
                b.expected.push_back(id);
                b.expectedCount = static_cast<int>(b.expected.size());
                b.idBytes = true;
                b.tdoBits += 8;
            } else if (isBuffer) {
                const int64_t n = std::min<int64_t>(image, kMaxScanBits);
                std::vector<uint8_t> read;
                if (fnReadBurstBits(static_cast<int>(n), read, item) < 0)
                    return false;
                setExpected(std::move(read), static_cast<int>(m_run.dataSize));
                b.tdoBits += n;
            } else if (item == "SAVE_PATTERN[0]" || item == "SAVE_PATTERN[1]" || item == "SAVE_PATTERN[2]") {
                const int k = item[13] - '0';
                const int n = k == 0 ? 8 : k == 1 ? 16 : 32;
                if (remaining() <= n)
                    m_endOfData = true;
                // Nothing is read from the image for a capture, so the position is moved by hand;
                // without this a loop over the data would never reach its end.
                m_burstPosition += n;
                setExpected(std::vector<uint8_t>(k == 2 ? 4 : 2, 0), k == 2 ? 4 : 2);
                b.marker = -1;
                b.tdoBits += k == 2 ? 35 : 19;
                progress(static_cast<uint32_t>(n / 8));
                m_attrs.saveCapture = true;
                m_attrs.saveWidth = k == 0 ? 2 : k == 1 ? 1 : 4;
            } else if (item == "SAVE_PATTERN") {
                // The zeros only give the expected data its size, as the scan is there to capture.
                // The image position is not touched, since this takes the whole device in one
                // scan.
                setExpected(std::vector<uint8_t>(m_run.dataSize, 0), static_cast<int>(m_run.dataSize));
                b.tdoBits += image;
                m_attrs.saveCapture = true;
            } else if (item == "BLANK_PATTERN[0]" || item == "BLANK_PATTERN[1]" || item == "BLANK_PATTERN[2]") {
                const int k = item[14] - '0';
                const int n = k == 0 ? 8 : k == 1 ? 16 : 32;
                if (remaining() <= n)
                    m_endOfData = true;
                m_burstPosition += n;
                // An erased flash cell reads as 1, hence FF. The image gives only the extent to be
                // checked, so again the position is moved without a read.
                setExpected(std::vector<uint8_t>(static_cast<size_t>(n / 8), 0xFF), k == 0 ? -97 : -99);
                b.marker = -1;
                b.tdoBits += k == 2 ? 35 : 19;
                progress(static_cast<uint32_t>(n / 8));
            } else if (item == "BLANK_PATTERN") {
                setExpected(std::vector<uint8_t>(m_run.dataSize, 0xFF), static_cast<int>(m_run.dataSize));
                b.tdoBits += image;
                m_attrs.blankCheck = true;
            } else if (Contains(item, "PATTERN[0]") || Contains(item, "PATTERN[1]") || Contains(item, "PATTERN[2]")) {
                // These tests look for a substring and must stay below the SAVE_PATTERN and
                // BLANK_PATTERN cases, whose names contain the same text.
                const int k = Contains(item, "PATTERN[0]") ? 0 : Contains(item, "PATTERN[1]") ? 1 : 2;
                const int n = k == 0 ? 8 : k == 1 ? 16 : 32;
                if (remaining() <= n)
                    m_endOfData = true;
                std::vector<uint8_t> read;
                if (fnReadBurstBits(n, read, "PATTERN") < 0)
                    return false;
                setExpected(std::move(read), k == 0 ? -97 : k == 1 ? -99 : -100);
                // Matches the layout to the width: four data bytes before the filler for
                // PATTERN[2], two for the others. The bit counts follow suit, 32 + 3 and 16 + 3.
                b.marker = k == 2 ? -2 : -1;
                b.tdoBits += k == 2 ? 35 : 19;
                progress(static_cast<uint32_t>(n / 8));
                m_attrs.patternCompare = true;
            } else if (Contains(item, "PATTERN[256]") || Contains(item, "PATTERN[512]") ||
                       Contains(item, "PATTERN[1024]")) {
                const int limit = Contains(item, "PATTERN[256]") ? 2048 : Contains(item, "PATTERN[512]") ? 4096 : 8192;
                if (remaining() <= 0)
                    m_endOfData = true;
                // Clamped at zero, so that a scan past the end of the image asks for no bits
                // instead of a negative number.
                const int64_t n = std::max<int64_t>(0, std::min<int64_t>(remaining(), limit));
                std::vector<uint8_t> read;
                if (fnReadBurstBits(static_cast<int>(n), read, "PATTERN") < 0)
                    return false;
                setExpected(std::move(read), static_cast<int>((n + 7) / 8));
                b.tdoBits += n;
                progress(static_cast<uint32_t>(limit / 8));
                if (remaining() <= 0)
                    m_endOfData = true;
            } else if (item == "h000") {
                // Has to be tested before the general "h" case, which would count it as 8 bits
                // instead of 11.
                std::vector<uint8_t> bytes(2, 0);
                if (!fnParseDataLiteral(bytes, 2, item, false))
                    return false;
                setExpected(std::move(bytes), 1);
                b.tdoBits += 11;
            } else if (StartsWith(item, "h")) {
                std::vector<uint8_t> bytes(1, 0);
                if (!fnParseDataLiteral(bytes, 1, item, false))
                    return false;
                setExpected(std::move(bytes), 1);
                b.tdoBits += 8;
            } else if (Contains(item, "HDR") && m_run.hdrLength > 0) {
                // Header bits come in front with expected 1 and mask 0, so their value is ignored,
                // and the data bits follow with mask 1. A header of 1 bit before EF packs to F7 80
                // with the mask 7F 80, and the count becomes 2. HDR must therefore stand after the
                // data it shifts along.
                const int h = m_run.hdrLength;
                std::vector<int> e(static_cast<size_t>(h), 1), m(static_cast<size_t>(h), 0);
                if (!b.expected.empty()) {
                    for (uint8_t byte : b.expected)
                        for (int j = 7; j >= 0; --j) {
                            e.push_back((byte >> j) & 1);
                            m.push_back(1);
                        }
                    if (h != 1)
                        while (e.size() % 8 != 0) {
                            e.push_back(0);
                            m.push_back(0);
                        }
                } else {
                    while (e.size() < 8) {
                        e.push_back(0);
                        m.push_back(0);
                    }
                }
                b.tdoBits += h;
                std::vector<uint8_t> packedE((e.size() + 7) / 8, 0), packedM((m.size() + 7) / 8, 0);
                for (size_t j = 0; j < e.size(); ++j) {
                    if (e[j])
                        packedE[j / 8] = static_cast<uint8_t>(packedE[j / 8] | (0x80u >> (j % 8)));
                    if (m[j])
                        packedM[j / 8] = static_cast<uint8_t>(packedM[j / 8] | (0x80u >> (j % 8)));
                }
                setExpected(std::move(packedE), static_cast<int>((e.size() + 7) / 8));
                b.maskBuffer = std::move(packedM);
                b.hasMaskBuffer = true;
            }
        }
        const std::string& last = items.back();
        if (!last.empty() && last != "HDR") {
            // Two digits make one filler byte, and a marker set by a pattern is overwritten.
            // DEVICE_ID + 0000 gives marker 2 and 24 bits: two ignored bytes, then the ID.
            b.marker = static_cast<int>(last.size() / 2);
            // The skip for the capture comes from the same literal, so saveCapture must already
            // have been set by an item before it.
            if (m_attrs.saveCapture)
                m_attrs.saveSkip = b.marker - 1;
            b.tdoBits += 4 * static_cast<int64_t>(last.size());
        }
    }

    const int n = static_cast<int>(std::min(b.tdoBits, kMaxScanBits));
    const size_t bytesN = static_cast<size_t>((n + 7) / 8);
    // Up to four bits over a whole byte need one hex digit, not two. For 19 bits the first byte is
    // written as one digit and two full bytes follow, five digits in all.
    const bool oneDigit = n % 8 >= 1 && n % 8 <= 4;
    const auto writeByte = [&](std::string& out, uint8_t v, bool first) {
        const std::string pair = Hex2(v);
        out += first && oneDigit ? pair.substr(1) : pair;
    };
    std::string line;
    // The defaults are part of the result: expected bytes nobody sets stay FF, and a mask nobody
    // gives stays at compare all.
    ShiftBits tdiArray(bytesN + 1, 0), expArray(bytesN + 1, 0xFF), maskArray(bytesN + 1, 0xFF);
    bool maskGiven = false;
    if (list) {
        std::vector<uint8_t> tdiBytes;
        fnParseDataLiteral(tdiBytes, static_cast<int>(b.tdiLiteral.size() / 2), "h" + b.tdiLiteral, false);
        // The cable arrays: the literal's bytes last to first, each reversed.
        for (size_t k = 0; k < tdiBytes.size() && k < bytesN; ++k)
            tdiArray[k] = ReverseBits(tdiBytes[tdiBytes.size() - 1 - k]);
        // Reading outside the expected bytes gives FF, so short data is filled up and a negative
        // index does no harm.
        const auto expAt = [&](int64_t i) -> uint8_t {
            return i >= 0 && static_cast<size_t>(i) < b.expected.size() ? b.expected[static_cast<size_t>(i)] : 0xFF;
        };
        // With marker 1 and expected bytes A and B, a scan of three bytes gets FF, A, B.
        if (b.marker >= 0) {
            for (size_t t = 0; t < bytesN; ++t)
                expArray[t] = t < static_cast<size_t>(b.marker) ? 0xFF : expAt(static_cast<int64_t>(t) - b.marker);
        } else {
            // With marker -1 the same two bytes give A, B, FF. Past the gap the index drops by
            // one, as the filler used up a position but no data.
            const int64_t gap = b.marker == -1 ? 2 : 4;
            for (size_t t = 0; t < bytesN; ++t) {
                const int64_t ti = static_cast<int64_t>(t);
                expArray[t] = ti < gap ? expAt(ti) : ti == gap ? 0xFF : expAt(ti - 1);
            }
        }
        if (VectorOpen()) {
            line = (dataRegister ? "SDR " : "SIR ") + Format("%.d", n) + " TDI(";
            bool first = true;
            for (uint8_t v : tdiBytes) {
                writeByte(line, v, first);
                first = false;
            }
            line += ")\n\t\tTDO(";
            // The text runs opposite to the cable array, last byte first and each byte reversed,
            // so the index counts down from the end. A negative code as the count starts it below
            // zero, and NextNegative then places the filler.
            int64_t idx = b.expectedCount - 1;
            for (size_t c = 0; c < bytesN; ++c) {
                if (idx >= 0) {
                    writeByte(line, ReverseBits(expAt(idx)), c == 0);
                    --idx;
                } else {
                    writeByte(line, 0xFF, c == 0);
                    idx = NextNegative(static_cast<int>(idx));
                }
                if (c != 0 && c % 40 == 0)
                    line += "\n\t\t";
            }
            line += ")";
        }
        // Together with the list flag this selects the line and arrays built here over the plain
        // statement text further down.
        m_attrs.compareData = true;
    }

    if (!maskPart.empty()) {
        if (!StartsWith(maskPart, "MASK")) {
            m_error = "Syntax Error: 'MASK' expected.\n";
            return false;
        }
        const std::string afterMask = TrimLeft(std::string_view(maskPart).substr(4));
        if (!StartsWith(afterMask, "(")) {
            m_error = "Syntax Error.\n '(' expected after MASK.\n";
            return false;
        }
        const size_t mclose = afterMask.find(')');
        if (mclose == std::string::npos) {
            m_error = "Syntax Error.\n ')' expected after MASK data.\n";
            return false;
        }
        b.maskText = TrimRight(std::string_view(afterMask).substr(1, mclose - 1));
        if (!Trim(std::string_view(afterMask).substr(mclose + 1)).empty()) {
            m_error = "Syntax Error.\n";
            return false;
        }
        // Only a mask with a plus is built here. Otherwise maskGiven stays false, and the compare
        // is made without a mask.
        if (Contains(b.maskText, "+")) {
            const std::string& mt = b.maskText;
            if (Contains(mt, "PATTERN[1]"))
                b.maskKind = 1;
            else if (Contains(mt, "PATTERN[2]"))
                b.maskKind = 3;
            else if (Contains(mt, "PATTERN[0]"))
                b.maskKind = 2;
            else
                b.maskKind = 4;
            if (b.maskKind == 4) {
                size_t at = 0;
                while (true) {
                    const size_t plus = mt.find('+', at);
                    const std::string item = Trim(
                        std::string_view(mt).substr(at, plus == std::string::npos ? std::string::npos : plus - at));
                    // The mask 83 moved behind the header bits, which stay 0. A header of 1 bit
                    // gives 0 1000 0011, packed as 41 80. This replaces the mask an HDR item of
                    // the TDO list may have left.
                    if (item == "h83") {
                        const int h = std::max(0, m_run.hdrLength);
                        std::vector<int> bits(static_cast<size_t>(h), 0);
                        for (int j = 7; j >= 0; --j)
                            bits.push_back((0x83 >> j) & 1);
                        while (bits.size() % 8 != 0)
                            bits.push_back(0);
                        b.maskBuffer.assign(bits.size() / 8, 0);
                        for (size_t j = 0; j < bits.size(); ++j)
                            if (bits[j])
                                b.maskBuffer[j / 8] = static_cast<uint8_t>(b.maskBuffer[j / 8] | (0x80u >> (j % 8)));
                        b.hasMaskBuffer = true;
                    }
                    if (plus == std::string::npos)
                        break;
                    at = plus + 1;
                }
            }
            const bool useBuffer = b.hasMaskBuffer && Contains(mt, "HDR");
            // Outside the buffer the mask is 0, so bits without a mask of their own are not
            // compared.
            const auto maskAt = [&](int64_t i) -> uint8_t {
                return i >= 0 && static_cast<size_t>(i) < b.maskBuffer.size() ? b.maskBuffer[static_cast<size_t>(i)]
                                                                              : 0x00;
            };
            // The cable's mask array.
            int k = b.maskKind == 1 ? -1 : b.maskKind == 2 ? -2 : b.maskKind == 3 ? -3 : b.marker;
            size_t next = 0;
            // Bytes below k get mask 0, and raising k on the way opens a gap. Kind 1 gives FF FF
            // 00, kind 2 gives FF 00 00, and kind 3 gives four FF and then 00, with FF after each
            // of these. Kind 4 starts with k at the marker and so masks out the leading filler
            // bytes.
            for (size_t t = 0; t < bytesN; ++t) {
                const int ti = static_cast<int>(t);
                if (ti < k) {
                    maskArray[t] = 0x00;
                } else if (useBuffer) {
                    maskArray[t] = maskAt(static_cast<int64_t>(next++));
                } else {
                    maskArray[t] = 0xFF;
                    if (b.maskKind == 1 && ti == 1)
                        k = 3;
                    else if (b.maskKind == 2 && ti == 0)
                        k = 3;
                    else if (b.maskKind == 3 && ti == 3)
                        k = 5;
                }
            }
            maskGiven = true;
            if (VectorOpen()) {
                line += "\n\t\tMASK(";
                // The same mask seen from the other end: the ignored bytes come first for the
                // pattern kinds, so three bytes of kind 1 read 00 FF FF.
                const int lead = b.maskKind == 2 ? 2 : (b.maskKind == 1 || b.maskKind == 3) ? 1 : 0;
                // For a list mask the filler counted by the marker is at the end of the text. The
                // value -100 moves the bound beyond the last byte, which switches that test off
                // for the other kinds.
                const int limit = b.maskKind == 4 ? b.marker : -100;
                int64_t idx = b.expectedCount - 1;
                for (size_t c = 0; c < bytesN; ++c) {
                    const int ci = static_cast<int>(c);
                    uint8_t v = 0xFF;
                    if (ci < lead || ci >= static_cast<int>(bytesN) - limit)
                        v = 0x00;
                    else if (useBuffer)
                        v = ReverseBits(maskAt(idx--));
                    writeByte(line, v, c == 0);
                    if (c != 0 && c % 40 == 0)
                        line += "\n\t\t";
                }
                line += ")";
            }
            m_attrs.compareData = true;
        }
    }

    // Opened before the shift, which delivers the captured data, and then left open for the
    // statements that follow.
    if (m_attrs.saveCapture && !m_readBackFile.IsOpen() && Mode() == Output::Live)
        OpenReadBack();

    const bool loop = m_loopCount >= 1 && !m_run.standardSvf;
    const Output mode = Mode();
    if (mode == Output::File) {
        // The line lacks its closing semicolon until here, because the mask may still have been
        // added to it.
        if (m_attrs.compareData && list) {
            WriteVector(line + " ;\n");
            // The compare is the last statement of a loop body, so the loop is closed right after
            // it. In standard SVF mode no loop keywords are written.
            if (loop)
                WriteVector("ENDLOOP ;\n");
        } else {
            WriteVector((dataRegister ? "SDR " : "SIR ") + b.text + " ;\n");
            if (loop && dataRegister)
                WriteVector("ENDLOOP ;\n");
        }
        return true;
    }
    if (mode != Output::Live)
        return true;
    if (!(m_attrs.compareData && list)) {
        // Inside a loop the player gets LSDR and does the repeating itself. Outside one,
        // compareData has to be set before Play, as it controls the shift that Play performs.
        std::string command = dataRegister ? (loop ? "LSDR " : "SDR ") : "SIR ";
        if (dataRegister && !loop)
            m_attrs.compareData = true;
        if (Play(command + b.text + " ;\n") != 0) {
            m_error = "Processing Error...\n";
            return false;
        }
        return true;
    }
    const ShiftBits noMask;
    const auto compare = [&]() {
        return dataRegister
                   ? m_player.SvfShiftDR(n, tdiArray, expArray, maskGiven ? maskArray : noMask, true, maskGiven)
                   : m_player.SvfShiftIR(n, tdiArray, expArray, maskGiven ? maskArray : noMask, true, maskGiven);
    };
    int r = 0;
    // Retries need both a loop and a mask list; a loop without one compares once, and a mismatch
    // counts at once.
    if (!maskGiven || m_loopCount < 1) {
        r = compare();
    } else {
        // A retry limit of 0 still compares once.
        const int attempts = std::max(1, m_player.RetryLimit());
        m_attrs.retryPending = true;
        m_error.clear();
        for (int i = 0; i < attempts; ++i) {
            // True while another attempt can follow, so on the last one a mismatch is final. With
            // three attempts it is true, true, false.
            m_attrs.retryPending = i + 1 < attempts;
            if (g_bstop) {
                m_attrs.retryPending = false;
                m_error = "Process aborted by user.\n";
                return false;
            }
            r = compare();
            if (r == 0) {
                m_error.clear();
                break;
            }
            // After a mismatch the device gets time before the next try: the poll state first,
            // then the clocks, then the delay, each of the latter two only when set.
            m_player.SvfMoveToState(m_player.PollState());
            if (m_player.PollClocks() > 0)
                RunTCK(m_player.PollClocks());
            if (m_player.PollDelay() > 0)
                fnDelay(static_cast<float>(m_player.PollDelay()));
            // The trailer bits are a scan of their own and must go ahead of every repeat, as they
            // did before the first compare.
            if (!m_pendingLoopCommand.empty() && Play(m_pendingLoopCommand) != 0) {
                m_attrs.retryPending = false;
                m_error = "Processing Error...\n";
                return false;
            }
        }
        m_attrs.retryPending = false;
        m_pendingLoopCommand.clear();
    }
    if (r == 0)
        return true;
    // The innermost script function is named in the message. With an empty call stack a name
    // recorded earlier is kept, and the plain message is used when there is none.
    if (!m_callStack.empty())
        m_failedFunction = m_callStack.back();
    m_error = m_failedFunction.empty() ? "Verification Error...\n"
                                       : "Verification Error...when Processing function: '" + m_failedFunction + "'\n";
    return false;
}

} // namespace vecscript
