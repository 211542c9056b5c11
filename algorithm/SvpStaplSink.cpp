/*
 * Turns scan, register, state, wait, loop and comment requests into STAPL statements, built as
 * text and handed to Emit. Scan and LoopScan go through Shift, which picks PlainForm for a scan
 * that stands alone and RepeatForm for one inside a repeat or function loop. A scan with a compare
 * ends in Tail, which writes the tests and jumps on its result. The flags in m_flags carry state
 * from call to call and some are used up by a scan, so the order of calls decides what a statement
 * says. Opening and Writing keep a running CRC of the file's text, which WriteCRC prints.
 */
#include "algorithm/SvpStaplSink.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "algorithm/SvpAca.h"
#include "algorithm/SvpEngine.h"
#include "algorithm/SvpText.h"
#include "base/BFile.h"
#include "base/WholeFile.h"
#include "base/Crc.h"

namespace svpport {

namespace {

std::string Num(long long v)
{
    return std::to_string(v);
}

bool StartsWith(const char* text, const char* prefix)
{
    // A null text gives false, so the optional expression texts of a scan can be passed unchecked.
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool Contains(const char* text, const char* part)
{
    return text && std::strstr(text, part) != nullptr;
}

// A STAPL name: a letter, then letters, digits and underscores.
bool IsIdentifier(const std::string& name)
{
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// The array a CAPTURE fills is named after the TDO expression: its text up
// to the first "[", trailing blanks removed.
std::string CaptureName(const char* expression)
{
    std::string name = expression;
    const size_t bracket = name.find('[');
    // "Data [7..0]" gives "Data". A bracket in first place is left in the name, so that
    // IsIdentifier turns it down.
    if (bracket != std::string::npos && bracket > 0)
        name.erase(bracket);
    while (!name.empty() && static_cast<unsigned char>(name.back()) <= ' ')
        name.pop_back();
    return name;
}

// A line of comment text as the rest of a PRINT string: a double quote would
// end the string, so it becomes an apostrophe.
std::string PrintText(std::string line)
{
    for (char& c : line)
        if (c == '"')
            c = '\'';
    return line;
}

// The piece's text without its "!" mark.
std::string Unmarked(const std::string& piece)
{
    return !piece.empty() && piece[0] == '!' ? piece.substr(1) : piece;
}

// Splits at newlines and drops one carriage return before each. The result has at least one entry:
// an empty text gives one empty line, and a text that ends in a newline gives an empty last line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

// Appends the array literal of the row's `bits` bits: "@" and the
// compressed text where compression is on and gains, else "$" and the
// hexadecimal digits as the SVF rows are printed.
void AppendLiteral(std::string& out, std::string_view prefix, bool aca, int bits, const BByteBuffer* row)
{
    if (aca) {
        // Bits 0 to 7 (the row's last byte) first, the top byte cut to the
        // row's bits.
        const long bytes = (static_cast<long>(bits) + 7) / 8;
        // The row holds its top byte first, so byte j of the data is row byte total - 1 - j. A
        // null row, or one shorter than the bits, is filled up with zeros at the top.
        const long total = row ? static_cast<long>(row->GetTotalSize()) : 0;
        std::vector<unsigned char> data(static_cast<size_t>(bytes));
        for (long j = 0; j < bytes; ++j) {
            const long i = total - 1 - j;
            data[static_cast<size_t>(j)] = i >= 0 ? row->ReadData(static_cast<int>(i)) : 0;
        }
        // With 12 bits there are two bytes, and the upper one keeps 0xFF >> 4 = 0x0F, its low four
        // bits.
        if (bits % 8)
            data.back() &= static_cast<unsigned char>(0xFF >> (8 - bits % 8));
        std::string text;
        // The output is untouched until the encoder succeeds, so a refusal falls through to the
        // hexadecimal form with no partial text left behind.
        if (jam_encode_aca(data.data(), bytes, 2, text)) {
            out += prefix;
            out += '@';
            out += text;
            return;
        }
    }
    out += prefix;
    out += '$';
    AppendDataRow(out, bits, row);
}

} // namespace

namespace {

// The register after the text's bytes but its carriage returns, a run
// between two of them at a time.
std::uint16_t CrcWithoutReturns(std::uint16_t reg, const char* text, size_t length)
{
    const char* const end = text + length;
    const char* stop = static_cast<const char*>(std::memchr(text, '\r', length));
    // A text with no carriage return goes to the register whole, without a copy.
    if (!stop)
        return bkit::CrcCcittBytes(reg, reinterpret_cast<const std::uint8_t*>(text), length);
    // Lines of a text with its returns are short: the runs between them are
    // gathered, so that the register takes them a large piece at a time.
    constexpr size_t kPiece = size_t{1} << 16;
    std::string runs;
    runs.reserve(std::min(length, kPiece + 256));
    for (;;) {
        runs.append(text, static_cast<size_t>(stop - text));
        if (runs.size() >= kPiece) {
            reg = bkit::CrcCcittBytes(reg, reinterpret_cast<const std::uint8_t*>(runs.data()), runs.size());
            runs.clear();
        }
        // The last run stops at the end of the text and not at a return, so the loop must leave
        // before stepping over a character that is not there.
        if (stop == end)
            break;
        text = stop + 1;
        stop = static_cast<const char*>(std::memchr(text, '\r', static_cast<size_t>(end - text)));
        if (!stop)
            stop = end;
    }
    return bkit::CrcCcittBytes(reg, reinterpret_cast<const std::uint8_t*>(runs.data()), runs.size());
}

} // namespace

// Starts the register at all ones and inverts it at the end, as Opening and WriteCRC do together.
// A text passed here in one call thus gets the value it would get when written statement by
// statement. The cast cuts the inverted value, widened to int, back to 16 bits.
unsigned short StaplCrc(const char* text, size_t length)
{
    return static_cast<unsigned short>(~CrcWithoutReturns(0xFFFF, text, length));
}

// The empty string stands for a state that has no name here. Callers test its first character and
// refuse the statement, except that WaitStatement lets STATE_UNDEFINED through.
const char* StaplStateName(int state)
{
    switch (state) {
    case RESET: return "RESET";
    case IDLE:
    case qorIDLE: return "IDLE";
    case PAUSE_IR: return "IRPAUSE";
    case PAUSE_DR: return "DRPAUSE";
    default: return "";
    }
}

void StaplSink::Opening(bool append)
{
    m_crc = 0xFFFF;
    m_crcPending.clear();
    // A device or pipe holds nothing to read back.
    std::string before;
    std::error_code ec;
    // The text already in an appended file goes through the register first, so that the CRC covers
    // the file from its start. If it can't be read, the register stays at its starting value.
    if (append && std::filesystem::is_regular_file(Name(), ec) && bkit::ReadWholeFile(Name(), before, bkit::kMaxDataFile))
        Writing(before);
}

void StaplSink::Writing(std::string_view text)
{
    // A statement is short: the register takes the texts a large run at a
    // time, where its folding form is fast.
    constexpr size_t kRun = 1 << 16;
    // The register depends on the order of the bytes, so a large text may go in directly only
    // while nothing is pending. Otherwise it joins the pending text and is taken in behind it.
    if (m_crcPending.empty() && text.size() >= kRun) {
        m_crc = CrcWithoutReturns(m_crc, text.data(), text.size());
        return;
    }
    m_crcPending.append(text);
    if (m_crcPending.size() >= kRun)
        Crc();
}

// Takes in the pending text and returns the register before its inversion. It may be called at any
// point, since later texts carry on from the same register.
unsigned short StaplSink::Crc()
{
    m_crc = CrcWithoutReturns(m_crc, m_crcPending.data(), m_crcPending.size());
    m_crcPending.clear();
    return m_crc;
}

int StaplSink::WriteData(const char* text)
{
    if (!Enabled() || !text)
        return kSvpOk;
    return Emit(text);
}

int StaplSink::WriteComment(const char* text, bool print)
{
    if (!text || !FileOpen())
        return kSvpOk;
    std::string out = "\n\n";
    for (const std::string& piece : CommentPieces(text)) {
        // One statement a line, so that no line of the text leaves it.
        for (const std::string& line : Lines(Unmarked(piece)))
            out += std::string(print ? "PRINT \"\t" : "'PRINT \"\t") + PrintText(line) + "\";\n";
    }
    out += "\n";
    return Emit(out);
}

void StaplSink::SetMaskValue(const char* text)
{
    // A null text empties the mask value, and as only "F" makes masks of ones, later made-up masks
    // are then zeros.
    if (FileOpen())
        m_flags.maskValue = text ? text : "";
}

int StaplSink::WriteCRC()
{
    if (!FileOpen())
        return kSvpOk;
    char crc[16];
    // The register is read before the line is emitted, so the line is not part of its own value. A
    // register of 0x00FF is printed as "CRC FF00;".
    std::snprintf(crc, sizeof crc, "CRC %.4X;", static_cast<unsigned>(static_cast<unsigned short>(~Crc())));
    return Emit(crc);
}

std::string StaplSink::ResultName(bool tryAware) const
{
    // An open loop tests the result it is named after, so a compare inside
    // it writes that one, whatever it is masked with.
    const std::string k = Num(m_flags.chainFileItr);
    if (m_flags.loop)
        return ", LOOP_RESULT_" + k;
    if (m_flags.loopMain)
        return ", LOOP_MAIN_RESULT_" + k;
    if (tryAware && m_flags.tryMode != 0)
        return ", TRY_RESULT_" + k;
    return ", RESULT_" + k;
}

// Ends the compare statement and writes what its result leads to. The retry modes are looked at
// first, then the polling loop, then the main loop, and a plain compare comes last. The label is
// the scan's number and appears only in the LABEL_JUMP names.
void StaplSink::Tail(std::string& out, int label)
{
    const std::string k = Num(m_flags.chainFileItr);
    out += ";\n";
    // Mode 1 closes the TRY_INDEX loop before it tests the result, so the jump is taken only after
    // the last try. Mode 2 writes the test alone.
    if (m_flags.tryVerify && m_flags.tryMode == 1)
        out += "NEXT TRY_INDEX_" + k + ";\n' Next TRY iteration\nIF (!TRY_RESULT_" + k + ") THEN GOTO LABEL_JUMP_" +
               k + "_" + Num(label) + ";\n";
    if (m_flags.tryVerify && m_flags.tryMode == 2) {
        out += "IF (!TRY_RESULT_" + k + ") THEN GOTO LABEL_JUMP_" + k + "_" + Num(label) + ";\n";
    } else if (m_flags.tryVerify && m_flags.tryMode == 1) {
        // The retry test above is the verify's only one: RESULT_k holds
        // another compare's result.
    } else if (m_flags.loop) {
        // A match sets the index to its maximum, so that NEXT leaves the loop. The result is
        // tested again after the loop, where a false one means that no pass matched.
        out += "IF (LOOP_RESULT_" + k + ") THEN LOOP_INDEX_" + k + " = LOOP_MAX_" + k + ";\n";
        out += "NEXT LOOP_INDEX_" + k + ";\n";
        if (m_flags.fullFile) {
            out += "IF (!LOOP_RESULT_" + k + ") THEN GOTO LOOP_FAILURE_" + k + "_" + Num(m_flags.loopFailureItr) + ";\n";
            // Noted only for a numbered label. The number is not advanced here, so later jumps go
            // to the same label until it is changed elsewhere.
            m_flags.loopFailure = true;
        } else {
            out += "IF (!LOOP_RESULT_" + k + ") THEN GOTO LOOP_FAILURE_" + k + ";\n";
        }
        out += "IF (LOOP_COUNT_" + k + " > 1) THEN PRINT \"\t Number of Loops = \", LOOP_COUNT_" + k +
               ", \"/\",LOOP_MAX_" + k + ";\n";
        out += "BRENVOK_LOOP = 0;\n\n";
        // The loop's NEXT has been written above; clearing the flag keeps EndLoop from writing a
        // second one.
        m_flags.loop = false;
    } else if (m_flags.loopMain) {
        // The main loop is only told to stop: no NEXT is written here and loopMain stays set, so
        // the loop has to be closed elsewhere.
        out += "IF (LOOP_MAIN_RESULT_" + k + ") THEN LOOP_MAIN_INDEX_" + k + " = LOOP_MAIN_MAX_" + k + ";\n";
        out += "BRENVOK_LOOP = 0;\n\n";
    } else if (m_flags.fullFile) {
        out.append("IF (!RESULT_").append(k).append(") THEN GOTO FAIL_VERIFY_").append(k).append("_");
        out.append(Num(m_flags.failVerifyItr)).append(";\n");
        m_flags.failVerify = true;
    } else {
        // The line of nearly every compare: appended in place.
        out.append("IF (!RESULT_").append(k).append(") THEN GOTO FAIL_VERIFY_").append(k).append(";\n");
    }
}

// Appends the expected value, the mask and the result name to a scan whose TDI part is already in
// the text, then lets Tail end the statement. A TDO text that starts with Usercode_TDI is written
// as a slice of the USERCODE_TDO array, anything else as a literal. Without a mask row, one is
// made from the mask value.
void StaplSink::PlainCompare(std::string& out, int bits, const ScanRequest& scan)
{
    const std::string k = Num(m_flags.chainFileItr);
    const bool aca = m_flags.writeACA;
    const bool userTdo = StartsWith(scan.tdoText, "Usercode_TDI");
    const unsigned char maskByte = m_flags.maskValue == "F" ? 0xFF : 0x00;
    out += ",";
    if (scan.mask) {
        if (userTdo)
            out += " COMPARE USERCODE_TDO_" + k + "[(" + Num(bits) + "-1)..0]";
        else
            AppendLiteral(out, " COMPARE ", aca, bits, scan.tdo);
        if (m_flags.overRideMask) {
            // The caller's mask row is left as it is.
            const auto replaced = FilledRow(static_cast<int>(scan.mask->GetTotalSize()) * 8, maskByte);
            // The replacement has as many bytes as the caller's mask, and the literal is then cut
            // to the scan's bits.
            AppendLiteral(out, ", ", aca, bits, replaced.get());
        } else {
            AppendLiteral(out, ", ", aca, bits, scan.mask);
        }
    } else {
        if (userTdo)
            out += "COMPARE USERCODE_TDO_" + k + "[(" + Num(bits) + "-1)..0]";
        else
            AppendLiteral(out, " COMPARE ", aca, bits, scan.tdo);
        AppendLiteral(out, ", ", aca, bits, FilledRow(bits, maskByte).get());
    }
    out += ResultName(true);
    Tail(out, scan.number);
}

void StaplSink::PlainForm(std::string& out, const char* name, int bits, const ScanRequest& scan)
{
    const std::string k = Num(m_flags.chainFileItr);
    const std::string head = std::string(name) + " " + Num(bits) + ", ";
    // TDO is captured when a capture was asked for, or when isTDO is set and there is no mask to
    // compare under. A usercode is compared in either case.
    const bool capture = scan.tdo && scan.tdoText && !StartsWith(scan.tdoText, "Usercode_TDI") &&
                         (m_flags.capture || (m_flags.isTDO && !scan.mask));
    if (StartsWith(scan.tdiText, "Usercode_TDI")) {
        out += head + "USERCODE_TDI_" + k + "[(" + Num(bits) + "-1)..0]";
    } else if (Contains(scan.tdiText, "FuseArray_TDI") && !Contains(scan.tdiText, "EFuseArray_TDI")) {
        out += head + "FUSEARRAY_TDI_" + k + "[(FUSEARRAY_TDI_LENGTH_" + k + "-1)..0]";
    } else {
        // However long, one statement: pieces that stop in Pause-DR would
        // depend on how a player enters a scan from there, and the
        // standard's own player captures and updates the register between
        // them.
        AppendLiteral(out, head, m_flags.writeACA, bits, scan.tdi);
    }
    if (!scan.tdo) {
        // With no TDO row there is nothing to compare, so the statement ends here, without a
        // result or a jump.
        out += ";\n";
        return;
    }
    if (capture) {
        AppendCapture(out, scan.tdoText);
        m_flags.isTDO = false;
        return;
    }
    PlainCompare(out, bits, scan);
}

// With k = 0, f = 2 and the text "Data[7..0]" this gives ", CAPTURE Data_0_2[(Data_LENGTH_0_2
// -1)..0];". The arrays and their lengths must be declared under these names elsewhere in the
// program.
void StaplSink::AppendCapture(std::string& out, const char* tdoText) const
{
    const std::string s = "_" + Num(m_flags.chainFileItr) + "_" + Num(m_flags.functionItr);
    const std::string x = CaptureName(tdoText);
    out += ", CAPTURE " + x + s + "[(" + x + "_LENGTH" + s + " -1)..0];\n";
}

// The scan is written once but runs on each pass of a loop, so its data can't all be literals.
// Index variables are computed from the loop's counter in statements ahead of the scan, and the
// scan then takes slices of the arrays at these indexes. A function loop counts in N_k_f, a repeat
// loop in REPEAT_INDEX_k.
void StaplSink::RepeatForm(std::string& out, const char* name, int bits, const ScanRequest& scan)
{
    const std::string k = Num(m_flags.chainFileItr);
    const std::string f = Num(m_flags.functionItr);
    const std::string n = Num(bits);
    const std::string counter = m_flags.fuseOutputName + "_" + k + "_" + f;
    const bool function = m_flags.fuseOutputType;
    // SavedFuseMap is walked upwards from bit 0: with 8 bits, pass 3 gives the index 8 * (3 - 1) =
    // 16 and the slice 23..16.
    const std::string savedIndex = "SavedFuseMap_INDEX_" + k + "_" + f + " = (  " + n + " * (SavedFuseMap_ITR_" + k +
                                   "_" + f + " - 1) );\n";
    // The fuse arrays are walked downwards from the top, with the padding above each row left out.
    // With a length of 100, a pad of 2 and 8 bits, pass 1 gives 100 - 2 - 0 = 98 and the slice
    // 97..90; pass 2 gives 98 - 10 = 88 and the slice 87..80. The last argument changes only a
    // blank in the text.
    auto fuseIndex = [&](const char* side, const std::string& factor, bool spaced) {
        const std::string s = side;
        return "FUSEARRAY_" + s + "_INDEX_" + k + " = FUSEARRAY_" + s + "_LENGTH_" + k + " - FUSEARRAY_" + s + "_PAD_" +
               k + " - (" + (spaced ? " " : "") + "(FUSEARRAY_" + s + "_PAD_" + k + " + " + n + ") * (" + factor +
               " - 1) );\n";
    };
    if (m_flags.isTDI && scan.tdiText) {
        // Addresses are words of 32 bits, taken from the top: with a length of 96, pass 1 gives
        // the slice 95..64 and pass 2 gives 63..32.
        if (function && Contains(scan.tdiText, "Address_CFG"))
            out += "Address_CFG_INDEX_" + k + "_" + f + " = Address_CFG_LENGTH_" + k + "_" + f + " - (32 * (" +
                   counter + " - 1));\n";
        else if (function)
            out += "FUSEARRAY_TDI_INDEX_" + k + " = FUSEARRAY_TDI_LENGTH_" + k + " - FUSEARRAY_TDI_PAD_" + k +
                   " - ((FUSEARRAY_TDI_PAD_" + k + " + " + n + ") * (" + counter + " - 1) ) ;\n";
        else if (Contains(scan.tdiText, "SavedFuseMap"))
            out += savedIndex;
        else
            out += fuseIndex("TDI", "REPEAT_INDEX_" + k, true);
        m_flags.isTDI = false;
    }
    // The index statement has to stand before the scan that uses it. The flag stays set for now,
    // because the choice of compare further down still depends on it.
    if (m_flags.isTDO) {
        if (function)
            out += fuseIndex("TDO", counter, false);
        else if (scan.tdoText && Contains(scan.tdoText, "SavedFuseMap"))
            out += savedIndex;
        else if (scan.tdoText)
            out += fuseIndex("TDO", "REPEAT_INDEX_" + k, true);
    }

    const std::string head = std::string(name) + " " + n + ", ";
    if (Contains(scan.tdiText, "FuseArray_TDI") && !Contains(scan.tdiText, "EFuseArray_TDI"))
        out += head + "FUSEARRAY_TDI_" + k + "[(FUSEARRAY_TDI_INDEX_" + k + " - 1)..(FUSEARRAY_TDI_INDEX_" + k + " - " +
               n + ")]";
    else if (StartsWith(scan.tdiText, "Usercode_TDI"))
        out += head + "USERCODE_TDI_" + k + "[(" + n + "-1)..0]";
    else if (Contains(scan.tdiText, "Address_CFG"))
        out += head + "Address_CFG_" + k + "_" + f + "[(Address_CFG_INDEX_" + k + "_" + f + " - 1)..(Address_CFG_INDEX_" +
               k + "_" + f + " - 32)]";
    else if (Contains(scan.tdiText, "SavedFuseMap"))
        out += head + "SavedFuseMap_" + k + "_" + f + "[(SavedFuseMap_INDEX_" + k + "_" + f + " + (" + n +
               " - 1))..(SavedFuseMap_INDEX_" + k + "_" + f + ")]";
    else
        AppendLiteral(out, head, m_flags.writeACA, bits, scan.tdi);

    if (!scan.tdo) {
        out += ";\n";
        return;
    }
    if (m_flags.capture && scan.tdoText) {
        AppendCapture(out, scan.tdoText);
        return;
    }
    // Without isTDO the expected value is the same on each pass, so the compare of a plain scan
    // will do.
    if (!m_flags.isTDO) {
        PlainCompare(out, bits, scan);
        return;
    }
    const bool saved = Contains(scan.tdoText, "SavedFuseMap");
    const std::string tdoArray = " FUSEARRAY_TDO_" + k + "[(FUSEARRAY_TDO_INDEX_" + k + " - 1)..(FUSEARRAY_TDO_INDEX_" +
                                 k + " - " + n + ")]";
    out += ", COMPARE ";
    if (scan.mask) {
        out += saved ? " SavedFuseMap_" + k + "_" + f + "[(SavedFuseMap_INDEX_" + k + "_" + f + " + (" + n +
                           " - 1))..(SavedFuseMap_INDEX_" + k + "_" + f + ")]"
                     : tdoArray;
        out += ",";
        if (m_flags.overRideMask)
            AppendLiteral(out, "\t", m_flags.writeACA, bits,
                          FilledRow(bits, m_flags.maskValue == "F" ? 0xFF : 0x00).get());
        else
            out += " FUSEARRAY_MASK_" + k + "[(FUSEARRAY_TDO_INDEX_" + k + " - 1)..(FUSEARRAY_TDO_INDEX_" + k + " - " +
                   n + ")]";
    } else {
        out += saved ? " SavedFuseMap_" + k + "_" + f + "[(SavedFuseMap_INDEX_" + k + "_" + f + " + (" + n +
                           "- 1))..(SavedFuseMap_INDEX_" + k + "_" + f + ")]"
                     : tdoArray;
        AppendLiteral(out, ", ", m_flags.writeACA, bits,
                      FilledRow(bits, m_flags.maskValue == "F" ? 0xFF : 0x00).get());
    }
    // The index has moved on nothing yet: the statements above run again on the next pass and
    // compute it anew from the counter.
    out += ResultName(scan.mask != nullptr);
    m_flags.isTDO = false;
    Tail(out, scan.number);
}

int StaplSink::Shift(const char* name, int bits, const ScanRequest& scan)
{
    if (!scan.tdi)
        return kSvpFailed;
    const bool plain = !m_flags.repeat && !m_flags.fuseOutputType;
    // Checked before any text is made, so a refused scan writes nothing. The capture request is
    // dropped with it, or it would fall to the next scan.
    if (scan.tdo && scan.tdoText && !StartsWith(scan.tdoText, "Usercode_TDI") &&
        (m_flags.capture || (m_flags.isTDO && !scan.mask && plain)) && !IsIdentifier(CaptureName(scan.tdoText))) {
        m_flags.capture = false;
        return kSvpRefused; // the capture array would have no STAPL name
    }
    const std::string k = Num(m_flags.chainFileItr);
    // The statement is made in storage kept from scan to scan.
    std::string& out = m_scanText;
    out.clear();
    // Copies the TDI usercode array into the TDO one ahead of the scan that compares against it.
    // It is left out once userCodeDecl is set.
    if (scan.tdo && StartsWith(scan.tdoText, "Usercode_TDI") && !m_flags.userCodeDecl)
        out += "USERCODE_TDO_" + k + "[(USERCODE_TDO_LENGTH_" + k + " - 1)..0] = USERCODE_TDI_" + k +
               "[(USERCODE_TDI_LENGTH_" + k + " - 1)..0];\n";
    if (plain)
        PlainForm(out, name, bits, scan);
    else
        RepeatForm(out, name, bits, scan);
    // Both flags hold for one scan only. They are cleared before the text is emitted, so a failed
    // write does not pass them on to the next scan.
    m_flags.fuseOutputType = false;
    m_flags.capture = false;
    return Emit(out);
}

Outcome StaplSink::Scan(const ScanRequest& scan)
{
    if (scan.kind == ScanKind::SDRwDMASK)
        return std::nullopt;
    int bits = scan.bits;
    if (scan.ByteMode()) {
        // Byte-wide scans count bytes.
        if (bits > INT_MAX / 8)
            return kSvpRefused;
        bits *= 8;
    }
    const bool verify = scan.kind == ScanKind::SDRVerify && m_flags.tryMode != 0;
    // Set only around this one call, so that Tail writes the retry statements for SDRVerify scans
    // in try mode and for no other scan.
    m_flags.tryVerify = verify;
    const int r = Shift(scan.IsDR() ? "DRSCAN" : "IRSCAN", bits, scan);
    m_flags.tryVerify = false;
    return r;
}

Outcome StaplSink::LoopScan(const ScanRequest& scan)
{
    // The bits are taken as they stand, without the byte-mode conversion Scan makes. If the scan
    // compares while a polling loop is open, Tail closes that loop.
    return Shift("DRSCAN", scan.bits, scan);
}

Outcome StaplSink::Register(ChainRegister reg, int bits, BByteBuffer* data)
{
    const char* name = "PREDR";
    switch (reg) {
    case ChainRegister::HDR:
    case ChainRegister::UHDR: name = "PREDR"; break;
    case ChainRegister::HIR: name = "PREIR"; break;
    case ChainRegister::TDR: name = "POSTDR"; break;
    case ChainRegister::TIR: name = "POSTIR"; break;
    }
    // Only the length goes into the file; the data goes to the engine's register. That register is
    // changed after the write has succeeded, so a failed write leaves it as it was.
    const int r = Emit(std::string(name) + "\t" + Num(bits) + ";\n");
    if (r != kSvpOk)
        return r;
    // UHDR is written as PREDR like HDR, but the engine's register is left alone.
    if (reg != ChainRegister::UHDR)
        SetEngineRegister(reg, bits, data);
    return kSvpOk;
}

Outcome StaplSink::EndState(bool ir, eStates state)
{
    const char* name = StaplStateName(state);
    if (!*name)
        return kSvpRefused;
    const int r = Emit(std::string(ir ? "IRSTOP\t" : "DRSTOP\t") + name + ";\n");
    if (r != kSvpOk)
        return r;
    // Set only after the statement is written, so the engine's end state does not run ahead of the
    // file.
    SetEngineEndState(ir, state);
    return kSvpOk;
}

Outcome StaplSink::Frequency(float hertz)
{
    // The negated test also refuses a NaN, which a plain "hertz <= 0" would let pass.
    if (!(hertz > 0.0f) || !std::isfinite(hertz))
        return kSvpRefused;
    char line[64];
    // The leading apostrophe makes the line a comment: 2.5 MHz is noted as 2500000 and has no
    // effect on a player.
    std::snprintf(line, sizeof line, "' FREQUENCY\t%.0f;\n", static_cast<double>(hertz));
    return Emit(line);
}

std::string StaplSink::LoopHead(int count) const
{
    // LOOP_COUNT_k keeps the number of the pass, since Tail's statements push LOOP_INDEX_k to the
    // maximum on a match and print the count afterwards.
    const std::string k = Num(m_flags.chainFileItr);
    return "\nBRENVOK_LOOP = 1;\nLOOP_MAX_" + k + " = " + Num(count) + ";\nFOR LOOP_INDEX_" + k + " = 1 TO LOOP_MAX_" +
           k + ";\nLOOP_COUNT_" + k + " = LOOP_INDEX_" + k + ";\n";
}

Outcome StaplSink::LoopCountMax(int count)
{
    const int r = Emit(LoopHead(count));
    // The flag is set only when the head is in the file. From then on compares use LOOP_RESULT_k,
    // until Tail or EndLoop closes the loop.
    if (r == kSvpOk)
        m_flags.loop = true;
    return r;
}

// Builds a WAIT from the parts that apply: IDLE, 10 cycles and 2 ms give "WAIT\tIDLE,\t10
// CYCLES,\t2000  USEC;". An empty return means the wait can't be expressed, and the callers refuse
// it. An undefined state is allowed and only leaves the state's name out.
std::string StaplSink::WaitStatement(eStates state, int tck, float ms) const
{
    const char* name = StaplStateName(state);
    if (state != STATE_UNDEFINED && !*name)
        return "";
    const double usec = static_cast<double>(ms) * 1000.0;
    // The limit ends in .5 because the time is printed rounded: anything below it prints as
    // 2147483647 at most. So 2147483 ms passes and 2147484 ms does not.
    if (ms > 0 && !(usec < 2147483647.5))
        return ""; // STAPL integers are 32 bits
    std::vector<std::string> parts;
    if (*name)
        parts.push_back(name);
    if (tck >= 1)
        parts.push_back(Num(tck) + " CYCLES");
    if (ms > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f  USEC", usec);
        parts.push_back(text);
    }
    // A wait names its cycles or its time: with neither, 0 cycles.
    if (tck < 1 && !(ms > 0))
        parts.push_back("0 CYCLES");
    std::string out = "WAIT\t";
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? ",\t" : "") + parts[i];
    return out + ";\n";
}

namespace {
// Leads from DRPAUSE through an update and a new capture back to DRPAUSE, so that the next pass of
// a polling loop sees fresh data without going through IDLE.
constexpr const char* kDrLoopLine = "STATE DRPAUSE DREXIT2 DRUPDATE DRSELECT DRCAPTURE DREXIT1 DRPAUSE;\n";
} // namespace

Outcome StaplSink::LoopDelay(eStates state, int tck, float ms)
{
    const std::string wait = WaitStatement(state, tck, ms);
    if (wait.empty())
        return kSvpRefused;
    return Emit(state == PAUSE_DR ? wait + kDrLoopLine : wait);
}

Outcome StaplSink::ByteModeLoopDelay(eStates state, int tck, float ms)
{
    const std::string wait = WaitStatement(state, tck, ms);
    if (wait.empty())
        return kSvpRefused;
    // Unlike LoopDelay, adds no path after a wait in DRPAUSE.
    return Emit(wait);
}

Outcome StaplSink::BeginLoop(int count)
{
    return LoopCountMax(count);
}

Outcome StaplSink::EndLoop()
{
    // A compare in the body closes the loop with its result; a body without
    // one still needs the loop's end.
    if (!m_flags.loop)
        return kSvpOk;
    const std::string k = Num(m_flags.chainFileItr);
    // No result is tested and no failure jump is written, as the body had no compare to set one.
    const int r = Emit("NEXT LOOP_INDEX_" + k + ";\nBRENVOK_LOOP = 0;\n\n");
    if (r == kSvpOk)
        m_flags.loop = false;
    return r;
}

Outcome StaplSink::Pin(ePinName pin, eSignal signal, bool)
{
    const char* map = nullptr;
    switch (pin) {
    case PIN_TDI: map = "**TDI**"; break;
    case PIN_TDO: map = "**TDO**"; break;
    case PIN_TRST: map = "**TRST**"; break;
    case PIN_TMS: map = "**TMS**"; break;
    case PIN_TCK: map = "**TCK**"; break;
    case PIN_QOREN: map = "QOREN"; break;
    case PIN_CABLE_EN: map = "CableEN"; break;
    default: return kSvpRefused;
    }
    const std::string n = Num(m_flags.chainFileItr);
    // A NOTE belongs to the file's head, not to a procedure: the vector mark
    // stays as a comment.
    std::string out = "\n'NOTE \"VECTOR\" \"ON\";\nVMAP \"" + std::string(map) + "\";\n";
    // TDO gets direction 0 and the other pins 1. A signal other than HIGH or LOW leaves the
    // statement at the pin's mapping and direction, with no VECTOR written.
    out += "DIR_" + n + "[0] = " + (pin == PIN_TDO ? "0" : "1") + ";\n";
    if (signal == HIGH || signal == LOW)
        out += "IN_" + n + "[0] = " + (signal == HIGH ? "1" : "0") + ";\nVECTOR DIR_" + n + "[0], IN_" + n + "[0];\n";
    return Emit(out);
}

Outcome StaplSink::State(eStates state)
{
    const char* name = StaplStateName(state);
    if (!*name)
        return kSvpRefused;
    return Emit(std::string("STATE\t") + name + ";\n");
}

Outcome StaplSink::RunTest(eStates state, int tck, float ms)
{
    std::string out = WaitStatement(state, tck, ms);
    if (out.empty())
        return kSvpRefused;
    // Inside a polling loop a wait in DRPAUSE has to capture anew before the next compare; outside
    // one the plain wait is enough.
    if (m_flags.loop && state == PAUSE_DR)
        out += kDrLoopLine;
    const int r = Emit(out);
    // The port's run-test state follows only a statement that was written.
    if (r == kSvpOk)
        m_port.runTestState = state;
    return r;
}

Outcome StaplSink::Comment(CommentKind kind, const char* text)
{
    if (kind != CommentKind::LOG)
        return std::nullopt;
    std::string out;
    for (const std::string& piece : CommentPieces(text)) {
        for (const std::string& line : Lines(Unmarked(piece))) {
            size_t start = 0;
            while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
                ++start;
            // Each line gets its own apostrophe, since a STAPL comment ends with its line. Leading
            // blanks are dropped, and an empty line leaves the apostrophe alone.
            out += "'" + line.substr(start) + "\n";
        }
    }
    return Emit(out);
}

} // namespace svpport
