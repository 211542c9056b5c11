/*
 * Turns a script template into a device's script. Write reads the template whole, deciphers it if
 * it carries the cipher's marker, and passes it line by line to ComposeLine, where GetKeyWord
 * picks one keyword and its text is replaced with a value from the device record or the caller's
 * options. The result gets CR LF line ends and goes into an atomically replaced file, or stays in
 * memory in compose-only mode. Beside it grows a marked copy, where chain lengths, patterns and
 * the save name are numbered marks with their values listed separately. InitSvpComposer and
 * SetFileTemplate must succeed before Write can.
 */
#include "algorithm/SvpComposer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "base/BFile.h"
#include "base/WholeFile.h"
#include "base/BString.h"
#include "base/DataFileReads.h"
#include "base/Blanks.h"
#include "chain/XcfDevOption.h"
#include "chain/cx0714.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/TextLists.h"
#include "platform/filewriter/AtomicFile.h"

// The position of a name is the value of its k constant, so the two must change together. The
// order also sets precedence, because the searches return the first table entry found in a line:
// one holding both TOTAL_TID_LENGTH and DEVICE_ID_MASK is taken as the former, which leads to
// CombinedForm.
const char* const SvpComposer::kKeywords[kKeywordCount] = {
    "DEVICE_NAME", "INSTRUCTION_REGISTER_LENGTH", "DEVICE_ROW_WIDTH", "ADDRESS_REGISTER_LENGTH",
    "ADDRESS_LENGTH", "INI_ADDRESS", "DEVICE_ID_LENGTH", "DEVICE_USERCODE_LENGTH", "BSCAN_REGISTER_LENGTH",
    "BSCAN_LENGTH", "BSCAN_DATA", "PROGRAMING_PULSE_WIDTH", "VERIFY_PULSE_WIDTH", "ERASE_PULSE_WIDTH",
    "ID_DATA", "HDR_LENGTH", "HIR_LENGTH", "TDR_LENGTH", "TIR_LENGTH", "TOTAL_HID_LENGTH", "TOTAL_TID_LENGTH",
    "DEVICE_ID_MASK", "FILE_SAVE", "IO_STATE", "ARCHITECH_LENGTH", "BYPASS_INSTRUCTION_LENGTH",
    "BYPASS_INSTRUCTION_PATTERN", "BYPASS_DATA_LENGTH", "BYPASS_DATA_PATTERN", "TOTAL_FUSE_MAP",
    "ARCHITECH_ROW", "BSCAN_MASK", "MDR_DELAY", "MDR_QOREN", "MDR_BSCANPROGRAM", "MDR_BSCANPROGRAMMASK",
    "MDR_BSCANHIGH", "MDR_BSCANLOW", "MDR_LVDS", "SECURITY_DATA", "SECURITY_KEYLOCK", "MDR_TRST",
    "DEVICE_REAL_ROW_WIDTH", "DEVICE_CFG_ROW_WIDTH", "DEVICE_UFM_ROW_WIDTH", "SLAVE_ADDRESS_WRITE",
    "SLAVE_ADDRESS_READ",
};

namespace {


// Gives an empty string for null, so that the getters' results can be compared and joined without
// a check at each call.
std::string Text(const char* s)
{
    return s != nullptr ? std::string(s) : std::string();
}

std::string HexByte(unsigned value)
{
    char buffer[8];
    // The mask keeps the output at exactly two digits: 0x1A5 gives "A5" and 7 gives "07".
    std::snprintf(buffer, sizeof buffer, "%.2X", value & 0xFFu);
    return buffer;
}

// The written text in the suite's text-file form: every line end is CR LF.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    // Whole runs between line feeds at a time.
    std::size_t from = 0;
    // Each run stops before its line feed, and the line feed is copied with the next run. "a\nb"
    // becomes "a", then CR, then "\nb". A line feed that already follows a CR gets no second one.
    for (std::size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', lf + 1)) {
        out.append(text, from, lf - from);
        if (lf == 0 || text[lf - 1] != '\r')
            out.push_back('\r');
        from = lf;
    }
    out.append(text, from, std::string::npos);
    return out;
}

// The configuration and user-flash row counts of the families that have them,
// by the device's address length.
struct RowCounts {
    // Compared for equality with the device's address length; a length that is not in the table
    // gives "0" for both counts in KeywordValue.
    uint32_t addressLength;
    int cfgRows;
    int ufmRows;
};
constexpr RowCounts kRowCounts[] = {
    {186, 575, 0}, {215, 1151, 192}, {333, 2175, 512}, {420, 3198, 640},
    {623, 5758, 768}, {770, 9212, 2048}, {888, 12540, 3584},
};

} // namespace

SvpComposer::SvpComposer() = default;

SvpComposer::~SvpComposer() = default;

// Values 10 to 15 give capitals, so 11 is 'B'. Anything above 15 has no digit and gives a zero
// byte.
char SvpComposer::Hex2HexAnsi(unsigned char value)
{
    if (value < 10)
        return static_cast<char>('0' + value);
    if (value < 16)
        return static_cast<char>('A' + value - 10);
    return 0;
}

// Builds its own DeviceInfo from the caller's. The directory is checked first, so a bad one
// returns before the output file is opened.
bool SvpComposer::InitSvpComposer(DeviceInfo* device, const char* directory, const char* outputFile)
{
    if (device == nullptr)
        return false;
    m_device = std::make_unique<DeviceInfo>(device);
    return SetDefaultDir(directory) && SetOutputFile(outputFile);
}

// Stores the options only after the device, directory and output were accepted; when one is
// refused, the option fields stay as they were.
bool SvpComposer::InitSvpComposer(DeviceInfo* device, const char* directory, const char* outputFile, int hdrLength,
                                  const char* hdrPattern, int hirLength, const char* hirPattern, int tdrLength,
                                  const char* tdrPattern, int tirLength, const char* tirPattern,
                                  const char* protocol, const char* bscanData, const char* ioState,
                                  jtagShiftBitStream* bypassInstruction, jtagShiftBitStream* bypassData,
                                  const char* bscanMask, const char* dynamicText, MDROption* mdr,
                                  SecurityOption* security, unsigned char slaveAddress)
{
    if (!InitSvpComposer(device, directory, outputFile))
        return false;
    m_hdrLength = hdrLength;
    m_hirLength = hirLength;
    m_tdrLength = tdrLength;
    m_tirLength = tirLength;
    // A null text means "not given" and leaves the field's present value, while an empty text
    // overwrites it.
    const auto keep = [](std::string& field, const char* text) {
        if (text != nullptr)
            field = text;
    };
    keep(m_hdrPattern, hdrPattern);
    keep(m_hirPattern, hirPattern);
    keep(m_tdrPattern, tdrPattern);
    keep(m_tirPattern, tirPattern);
    keep(m_protocol, protocol);
    keep(m_bscanData, bscanData);
    keep(m_ioState, ioState);
    keep(m_bscanMask, bscanMask);
    keep(m_dynamicText, dynamicText);
    // An empty stream is refused by the setter and not reported here, so initialization still
    // succeeds and the earlier stream, if any, stays.
    if (bypassInstruction != nullptr)
        SetBypassInstruction(*bypassInstruction);
    if (bypassData != nullptr)
        SetBypassData(*bypassData);
    if (mdr != nullptr)
        m_mdr = std::make_unique<MDROption>(mdr);
    if (security != nullptr)
        m_security = std::make_unique<SecurityOption>(security);
    m_slaveWrite = slaveAddress;
    // The read address is the write address with its top bit set: 0x40 gives 0xC0.
    m_slaveRead = static_cast<unsigned char>(slaveAddress | 0x80);
    return true;
}

// An empty name clears the stored directory, but a name that fails the checks leaves the former
// one in place. Both return false.
bool SvpComposer::SetDefaultDir(const char* directory)
{
    if (directory == nullptr || *directory == '\0') {
        m_defaultDir.clear();
        return false;
    }
    struct stat st {};
    // Search permission (X_OK) is what a directory needs for the files in it to be reached by
    // name.
    if (::stat(directory, &st) != 0 || !S_ISDIR(st.st_mode) || ::access(directory, X_OK) != 0)
        return false;
    m_defaultDir = directory;
    return true;
}

// Opens the output at once, so a target that cannot be written is reported before composing
// starts. The target itself is replaced later, by the commit in StoreComposed.
bool SvpComposer::SetOutputFile(const char* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    m_outputName = path;
    m_holdsKey = false;
    m_writeError.clear();
    // Compose-only mode opens nothing, but the name is still needed: FileSaveName derives the
    // script's save name from it.
    if (m_composeOnly)
        return true;
    if (!m_output)
        m_output = std::make_unique<platform::AtomicFile>();
    if (m_output->Open(m_outputName))
        return true;
    m_writeError = m_output->GetError();
    return false;
}

// The path is stored even when the check fails, so the result tells whether it names a readable
// regular file, not whether it was taken.
bool SvpComposer::SetFileTemplate(const char* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    m_template = path;
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && ::access(path, R_OK) == 0;
}

// Keeps a copy and returns a pointer to it, which the composer owns and the next successful call
// invalidates. An empty stream gives null and leaves the former copy.
jtagShiftBitStream* SvpComposer::SetBypassInstruction(jtagShiftBitStream& stream)
{
    if (stream.GetBufferBitSize() < 1)
        return nullptr;
    m_bypassInstruction = std::make_unique<jtagShiftBitStream>(stream);
    return m_bypassInstruction.get();
}

jtagShiftBitStream* SvpComposer::SetBypassData(jtagShiftBitStream& stream)
{
    if (stream.GetBufferBitSize() < 1)
        return nullptr;
    m_bypassData = std::make_unique<jtagShiftBitStream>(stream);
    return m_bypassData.get();
}

// Returns the keyword that comes first in the table, not the one that stands first in the line, or
// kNoKeyword. Its result must agree with KeyWordIn, which does the same search without the
// shortcut.
uint16_t SvpComposer::GetKeyWord(std::string_view line) const
{
    // Every keyword is made of capitals and underscores and joins two
    // capitals with an underscore: it lies within a run of such characters
    // that holds such a place. Only those runs are searched; most template
    // lines have none.
    const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto word = [&](char c) { return capital(c) || c == '_'; };
    // A fixed array avoids an allocation for each template line. The ninth run found sends the
    // line to KeyWordIn instead.
    std::string_view runs[8];
    std::size_t count = 0;
    for (std::size_t at = line.find('_'); at != std::string_view::npos; at = line.find('_', at + 1)) {
        // An underscore at either end of the line, or without a capital on both sides, cannot be
        // the joint inside a keyword. The end tests also keep the two neighbour reads within the
        // line.
        if (at == 0 || at + 1 >= line.size() || !capital(line[at - 1]) || !capital(line[at + 1]))
            continue;
        std::size_t from = at;
        while (from > 0 && word(line[from - 1]))
            --from;
        std::size_t to = at + 1;
        while (to < line.size() && word(line[to]))
            ++to;
        if (count == std::size(runs))
            return KeyWordIn(line); // a line of many: searched whole
        runs[count++] = line.substr(from, to - from);
        // Moves to the run's last character, so the next search starts behind the run and a name
        // with several underscores is recorded once.
        at = to - 1;
    }
    if (count == 0)
        return kNoKeyword;
    // The table is the outer loop and the runs the inner one; swapping them would let the position
    // in the line decide and change which keyword wins.
    for (uint16_t k = 0; k < kKeywordCount; ++k) {
        const std::string_view keyword = kKeywords[k];
        for (std::size_t r = 0; r < count; ++r) {
            if (keyword.size() > runs[r].size())
                continue;
            const std::size_t at = runs[r].find(keyword);
            if (at == std::string_view::npos)
                continue;
            // MDR_BSCANPROGRAM is a prefix of MDR_BSCANPROGRAMMASK and stands earlier in the
            // table, so without this test the longer name would be taken for the shorter, with
            // "MASK" left over in the line.
            if (k == kMDR_BSCANPROGRAM && runs[r].substr(at).starts_with(kKeywords[kMDR_BSCANPROGRAMMASK]))
                return kMDR_BSCANPROGRAMMASK;
            return k;
        }
    }
    return kNoKeyword;
}

// The plain form of the search, for lines with more runs than GetKeyWord can hold. The precedence
// and the prefix test are the same and must stay so.
uint16_t SvpComposer::KeyWordIn(std::string_view line)
{
    for (uint16_t k = 0; k < kKeywordCount; ++k) {
        const std::size_t at = line.find(kKeywords[k]);
        if (at == std::string_view::npos)
            continue;
        if (k == kMDR_BSCANPROGRAM && line.substr(at).starts_with(kKeywords[kMDR_BSCANPROGRAMMASK]))
            return kMDR_BSCANPROGRAMMASK;
        return k;
    }
    return kNoKeyword;
}

// The template's plain text: deciphered in memory when it is enciphered, so
// no plain copy of it ever reaches the disk.
bool SvpComposer::ReadTemplate(std::string& text) const
{
    std::string bytes;
    // Each device of a chain composes from the same template: read from the
    // disk once a run.
    if (m_template.empty() ||
        bkit::ReadDataFile(m_template, bytes, bkit::kMaxDocumentFile) != bkit::WholeFile::kRead)
        return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The marker in the bytes decides, not the file name; a template without it is used as it
    // stands.
    if (!cx0714::HasMarker(data, bytes.size())) {
        text = std::move(bytes);
        return true;
    }
    cx0714 cipher;
    std::vector<unsigned char> plain;
    if (cipher.DechipherBytes(data, bytes.size(), plain, false) < 0)
        return false;
    text.assign(plain.begin(), plain.end());
    return true;
}

namespace {

// The composed bytes into an opened output, which then replaces its target.
bool StoreComposed(platform::AtomicFile& output, const std::string& name, const std::string& bytes, bool holdsKey,
                   std::string& error)
{
    // The output must already be open. Whoever opened it need not clean up after a failed write,
    // since the lambda below discards it.
    std::FILE* stream = output.Stream();
    // Builds the message from the error code, with EIO standing in when the failing call left
    // none.
    const auto failed = [&](int code) {
        error = "cannot write \"" + name + "\": " + std::strerror(code != 0 ? code : EIO);
        output.Discard();
        return false;
    };
    // A file that holds a security key is readable by its owner alone, from
    // before the key is written.
    if (holdsKey && ::fchmod(::fileno(stream), 0600) != 0)
        return failed(errno);
    // Cleared so that a short write that sets no code is reported as EIO and not with the code of
    // some earlier call.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size())
        return failed(errno);
    // The target is replaced now, so that a failure to do it is reported.
    if (output.Commit())
        return true;
    error = output.GetError();
    return false;
}

} // namespace

// Writes bytes that are already composed through an AtomicFile of its own, leaving m_output alone.
// No line ends are converted here, so the bytes must already be in their final form.
bool SvpComposer::WriteComposed(const std::string& path, const std::string& bytes, bool holdsKey, std::string& error)
{
    platform::AtomicFile output;
    if (!output.Open(path)) {
        error = output.GetError();
        return false;
    }
    return StoreComposed(output, path, bytes, holdsKey, error);
}

bool SvpComposer::Write()
{
    // Compose-only mode needs just the device; otherwise the output that SetOutputFile opened must
    // still be open.
    if (!m_device || (!m_composeOnly && (!m_output || !m_output->IsOpen())))
        return false;
    std::string text;
    if (!ReadTemplate(text))
        return false;

    // Lines are taken as a text-mode reader takes them: a CR before the line
    // feed is no part of the line.
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    // Both results belong to a single run: ComposeLine sets the key flag again if it writes a key,
    // and mark numbering restarts at 0.
    m_holdsKey = false;
    m_marked = {};
    // A template that holds the marks' form itself has no marked form.
    bool markable = text.find(kMarkStart) == std::string::npos;
    std::string marked;
    if (markable)
        marked.reserve(out.capacity());
    std::size_t start = 0;
    std::string line; // one buffer for every line
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The line feed is cut off so that a CR before it can be dropped, then put back. A last
        // line without one stays without.
        line.assign(text, start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (end != std::string::npos)
            line.push_back('\n');
        // Remembers where this line's output begins, so that a line without per-device values can
        // be copied from out into the marked text instead of being composed twice.
        const std::size_t from = out.size();
        const uint16_t keyword = ComposeLine(line, out);
        if (markable) {
            // One line that cannot be marked ends the marking for the whole template; from then on
            // just the ordinary output is built.
            if (IsPerDeviceKeyword(keyword))
                markable = MarkLine(line, keyword, marked);
            else
                marked.append(out, from, std::string::npos);
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Its line ends as the template has them: a reader takes CR LF as LF.
    if (markable)
        m_marked.text = std::move(marked);
    else
        m_marked.values.clear();

    // The text kept in memory has the same CR LF form as the file would have.
    if (m_composeOnly) {
        m_composed = WithCrLf(out);
        return true;
    }
    return StoreComposed(*m_output, m_outputName, WithCrLf(out), m_holdsKey, m_writeError);
}

// Appends the composed form of one line to out, which may be nothing at all for a line that does
// not apply to this device. The returned keyword tells Write whether the line holds per-device
// values.
uint16_t SvpComposer::ComposeLine(std::string_view line, std::string& out)
{
    const uint16_t keyword = GetKeyWord(line);
    if (keyword == kNoKeyword) {
        out += line;
        // The dynamic text goes below the function's heading line, indented by a tab; without such
        // text an empty line stands there.
        if (line.find("function DYNAMIC") != std::string_view::npos) {
            if (!m_dynamicText.empty())
                out += "\n\t" + m_dynamicText + "\n";
            else
                out += "\n";
        }
        return keyword;
    }
    const std::string_view name = kKeywords[keyword];
    const std::size_t at = line.find(name);
    const std::string_view before = line.substr(0, at);
    const std::string_view after = line.substr(at + name.size());
    // Blanks on both sides of the keyword are trimmed, so a value that needs space around it must
    // bring its own, as the bypass values and the tab in the ID data do.
    const auto inLine = [&](const std::string& value) {
        out += bkit::TrimEnd(before);
        out += value;
        out += bkit::TrimStart(after);
    };
    const bool hasBypassInstruction = m_bypassInstruction != nullptr;
    const bool hasBypassData = m_bypassData != nullptr;

    // A case that returns has written the line itself or dropped it; one that breaks goes on to
    // the KeywordValue substitution below.
    switch (keyword) {
    // The whole line is replaced here, and whatever else the template had on it is lost. The
    // boundary-scan rows below work the same way.
    case kINI_ADDRESS:
        out += "\t0x" + InitialAddress() + "\n";
        return keyword;
    case kBSCAN_DATA:
        out += BoundaryScanLine(m_bscanData);
        return keyword;
    case kBSCAN_MASK:
        out += BoundaryScanLine(m_bscanMask);
        return keyword;
    case kID_DATA:
        inLine("\t0x" + IdDigits(false));
        out += "\n";
        return keyword;
    case kDEVICE_ID_MASK:
        inLine("0x" + IdDigits(true));
        return keyword;
    case kHDR_LENGTH:
    case kHIR_LENGTH:
    case kTDR_LENGTH:
    case kTIR_LENGTH:
        RegisterForm(line, at, keyword, out);
        return keyword;
    case kTOTAL_HID_LENGTH:
    case kTOTAL_TID_LENGTH:
        CombinedForm(line, out);
        return keyword;
    case kBYPASS_INSTRUCTION_LENGTH:
    case kBYPASS_INSTRUCTION_PATTERN:
        // Without a stream the line is dropped. KeywordValue uses the stream pointers unchecked,
        // so this test and the one for the bypass data must come before it.
        if (!hasBypassInstruction)
            return keyword;
        break;
    case kBYPASS_DATA_LENGTH:
    case kBYPASS_DATA_PATTERN:
        if (!hasBypassData)
            return keyword;
        break;
    case kTOTAL_FUSE_MAP: {
        // The count gets a blank on either side when the line carries the "! Shift" comment, and
        // otherwise joins directly to its neighbours.
        const bool spaced = line.find("! Shift") != std::string_view::npos;
        const std::string value = std::to_string(m_device->GetFuseNumber());
        out += bkit::Trim(before);
        out += spaced ? " " + value + " " : value;
        out += bkit::Trim(after);
        return keyword;
    }
    case kMDR_BSCANPROGRAM:
    case kMDR_BSCANPROGRAMMASK: {
        const std::string vector = m_mdr ? Text(keyword == kMDR_BSCANPROGRAM ? m_mdr->GetIOProgramVector()
                                                                              : m_mdr->GetIOProgramMaskVector())
                                         : std::string();
        // A missing vector becomes a row of zeros as wide as the register. A given one is written
        // as it is, without being fitted to that width.
        out += vector.empty() ? BoundaryScanLine(std::string()) : "\t" + vector + "\n";
        return keyword;
    }
    case kMDR_BSCANHIGH:
    case kMDR_BSCANLOW:
        out += MdrVectorLine(keyword == kMDR_BSCANHIGH);
        return keyword;
    case kMDR_LVDS:
        out += (m_mdr ? Text(m_mdr->GetIOLVDS()) : std::string()) + "\n";
        return keyword;
    case kDEVICE_CFG_ROW_WIDTH:
    case kDEVICE_UFM_ROW_WIDTH:
    case kSLAVE_ADDRESS_WRITE:
    case kSLAVE_ADDRESS_READ:
        // These lines apply to the families IsRowWidthFamily names, and for other devices they are
        // dropped from the script.
        if (!IsRowWidthFamily())
            return keyword;
        break;
    default:
        break;
    }

    inLine(KeywordValue(keyword));
    switch (keyword) {
    case kBYPASS_INSTRUCTION_PATTERN:
    case kBYPASS_DATA_PATTERN:
    case kSECURITY_DATA:
    case kSECURITY_KEYLOCK:
        out += "\n";
        break;
    default:
        break;
    }
    // A real key makes StoreComposed limit the file to its owner. The filler "0x0000" written
    // without a key does not.
    if (keyword == kSECURITY_DATA && m_security && *m_security->GetSecurityKey() != '\0')
        m_holdsKey = true;
    return keyword;
}

namespace {

// Whether a value, put where its mark stood, reads as the mark's place did:
// printable characters that neither end nor open a statement, clause or
// comment of the script, nor a mark.
bool StandsForMark(const std::string& value, std::string_view before)
{
    // The preceding character, needed to spot the two-character sequences "//" and "]>".
    char previous = 0;
    for (const char c : value) {
        if (c == '0' || c == '1') { // the frame bits: most of what is checked
            previous = c;
            continue;
        }
        // Bytes beyond ASCII are refused whether char is signed or not: as negative values they
        // lie below 0x20, as positive ones above 0x7E.
        if (c < 0x20 || c > 0x7E || c == ';' || c == '{' || c == '}' || c == '@' || (c == '/' && previous == '/') ||
            (c == '>' && previous == ']'))
            return false;
        previous = c;
    }
    // A final '/' or '=' could join with the text after the mark into another symbol, and blanks
    // at the ends would not survive the trimming that is done around keywords.
    if (!value.empty() && (value.back() == '/' || value.back() == '=' || value.front() == ' ' ||
                           value.front() == '\t' || value.back() == ' ' || value.back() == '\t'))
        return false;
    // Catches a "//" formed across the border: text ending in '/' followed by a value that starts
    // with '/'.
    return value.empty() || value.front() != '/' || before.empty() || before.back() != '/';
}

} // namespace

// Lines with these keywords go through MarkLine. A keyword added here needs its own case there,
// since MarkLine's default branch takes what is left as TIR_LENGTH.
bool SvpComposer::IsPerDeviceKeyword(uint16_t keyword)
{
    return keyword == kHDR_LENGTH || keyword == kHIR_LENGTH || keyword == kTDR_LENGTH || keyword == kTIR_LENGTH ||
           keyword == kFILE_SAVE;
}

// Appends the line as ComposeLine would write it, but with marks for the values. On false, out and
// the value list may already hold part of the line; Write then discards both.
bool SvpComposer::MarkLine(std::string_view line, uint16_t keyword, std::string& out)
{
    const std::string_view name = kKeywords[keyword];
    const std::size_t at = line.find(name);
    const std::string_view before = bkit::TrimEnd(line.substr(0, at));
    const std::string_view rest = bkit::TrimStart(line.substr(at + name.size()));
    // A mark's number is the index its value will have in the list, so each value must be pushed
    // before the next mark is made, or two marks would share a number.
    const auto mark = [this]() {
        return std::string(kMarkStart) + std::to_string(m_marked.values.size()) + "@@";
    };
    if (keyword == kFILE_SAVE) {
        SvpMarkedComposition::Value v{mark(), FileSaveName()};
        if (!StandsForMark(v.value, before) || v.value.empty())
            return false;
        out += before;
        out += v.mark;
        out += rest;
        m_marked.values.push_back(std::move(v));
        return true;
    }
    // A length of 0 ends the statement after it: the rest of the line must
    // be that statement's end and nothing more.
    const std::size_t end = rest.find(';');
    // "HDR_LENGTH, HDR_PATTERN;" qualifies, whereas a second ';' or text after the first does not:
    // RegisterForm drops the whole rest of the line for length 0, and that must take away no more
    // than this one statement.
    if (end == std::string_view::npos || rest.find(';', end + 1) != std::string_view::npos ||
        !bkit::Trim(rest.substr(end + 1)).empty() || before.empty())
        return false;
    int length = 0;
    const std::string* pattern = nullptr;
    const char* patternKeyword = nullptr;
    switch (keyword) {
    case kHDR_LENGTH:
        length = m_hdrLength, pattern = &m_hdrPattern, patternKeyword = "HDR_PATTERN";
        break;
    case kHIR_LENGTH:
        length = m_hirLength, pattern = &m_hirPattern, patternKeyword = "HIR_PATTERN";
        break;
    case kTDR_LENGTH:
        length = m_tdrLength, pattern = &m_tdrPattern, patternKeyword = "TDR_PATTERN";
        break;
    default:
        length = m_tirLength, pattern = &m_tirPattern, patternKeyword = "TIR_PATTERN";
        break;
    }
    // The third member records a length of 0, for which RegisterForm writes "0;" and no pattern.
    SvpMarkedComposition::Value size{mark(), std::to_string(length), length == 0};
    out += before;
    out += "\t" + size.mark;
    m_marked.values.push_back(std::move(size));
    const std::size_t p = rest.find(patternKeyword);
    if (p == std::string_view::npos) {
        out += rest;
        return true;
    }
    // The text before this mark ends in '#', written below, so that is what the value is checked
    // against. The pattern must pass even when the length is 0.
    SvpMarkedComposition::Value bits{mark(), *pattern};
    if (!StandsForMark(bits.value, "#"))
        return false;
    out += "\t";
    out += bkit::TrimEnd(rest.substr(0, p));
    out += "#" + bits.mark;
    out += bkit::TrimStart(rest.substr(p + std::string_view(patternKeyword).size()));
    m_marked.values.push_back(std::move(bits));
    return true;
}

// The value of a keyword written in line.
std::string SvpComposer::KeywordValue(uint16_t keyword) const
{
    // The keywords without a case here are those that ComposeLine writes itself and returns from.
    // The device must be set, which Write checks.
    const DeviceInfo& d = *m_device;
    const auto number = [](auto v) { return std::to_string(v); };
    switch (keyword) {
    case kDEVICE_NAME:
        return Text(d.GetCodeName());
    case kINSTRUCTION_REGISTER_LENGTH:
        return number(d.GetIRLength());
    case kDEVICE_ROW_WIDTH:
        return number(d.GetDataLength());
    case kADDRESS_REGISTER_LENGTH:
    case kADDRESS_LENGTH:
        return number(d.GetAddressLength());
    case kDEVICE_ID_LENGTH: {
        const std::string comm = Text(d.GetComm());
        // A DUAL device follows the chosen protocol: the JTAG identifier's length by default, or 8
        // bits for ZEV, matching the single byte that IdDigits then writes.
        if (comm == "JTAG" || (comm == "DUAL" && m_protocol != "ZEV"))
            return number(d.GetIDLength());
        if (comm == "ZEV" || comm == "DUAL")
            return "8";
        return std::string();
    }
    case kDEVICE_USERCODE_LENGTH:
        return number(d.GetPhysicalUESLength());
    case kBSCAN_REGISTER_LENGTH:
    case kBSCAN_LENGTH:
        return number(d.GetBSCANLength());
    case kPROGRAMING_PULSE_WIDTH:
        return number(d.GetProgramTime());
    case kVERIFY_PULSE_WIDTH:
        return number(d.GetVerifyTime());
    case kERASE_PULSE_WIDTH:
        return number(d.GetEraseTime());
    case kFILE_SAVE:
        return FileSaveName();
    case kIO_STATE:
        return m_ioState;
    case kARCHITECH_LENGTH:
        return number(d.GetARCHLength());
    case kBYPASS_INSTRUCTION_LENGTH:
        return " " + number(m_bypassInstruction->GetBufferBitSize()) + " ";
    case kBYPASS_INSTRUCTION_PATTERN: {
        // The bytes from byte 0 on as one number; without its leading zero
        // bytes, but with at least two digits.
        const int bytes = (m_bypassInstruction->GetBufferBitSize() + 7) / 8;
        std::string digits;
        for (int i = 0; i < bytes; ++i) {
            const unsigned char b = m_bypassInstruction->ReadByte(i);
            // The last byte is kept even when it is zero, so an all-zero pattern still gives "00".
            if (digits.empty() && b == 0 && i + 1 < bytes)
                continue;
            digits += HexByte(b);
        }
        // At most one zero digit can lead, as zero bytes were skipped: bytes 01 FF give "01FF" and
        // then "1FF", while 00 05 gives "05", which is left alone.
        if (digits.size() > 2 && digits[0] == '0')
            digits.erase(0, 1);
        return " 0x" + digits + " ";
    }
    case kBYPASS_DATA_LENGTH:
        return " " + number(m_bypassData->GetBufferBitSize()) + " ";
    case kBYPASS_DATA_PATTERN: {
        // Unlike the instruction pattern, the data pattern keeps its leading zeros: nine zero bits
        // take two bytes and give "0x0000".
        std::string value = " 0x";
        const int bytes = (m_bypassData->GetBufferBitSize() + 7) / 8;
        for (int i = 0; i < bytes; ++i)
            value += HexByte(m_bypassData->ReadByte(i));
        return value + " ";
    }
    case kARCHITECH_ROW:
        return number(d.GetARCHRow());
    case kMDR_DELAY:
        return m_mdr ? number(m_mdr->GetMDRDelay()) : "2";
    case kMDR_QOREN:
        // The comparison is exact, including letter case; another text or missing options give
        // "0".
        return m_mdr && Text(m_mdr->GetPROGRAMN()) == "QorEN" ? "1" : "0";
    case kSECURITY_DATA: {
        const std::string key = m_security ? Text(m_security->GetSecurityKey()) : std::string();
        return key.empty() ? "\t0x0000" : "\t0x" + key;
    }
    case kSECURITY_KEYLOCK:
        return m_security && m_security->GetSecurityLock() ? "1" : "0";
    case kMDR_TRST:
        return m_mdr && Text(m_mdr->GetMDRTRST()) == "TRUE" ? "1" : "0";
    case kDEVICE_REAL_ROW_WIDTH:
        return number(d.GetBackupDataLength());
    case kDEVICE_CFG_ROW_WIDTH:
    case kDEVICE_UFM_ROW_WIDTH:
        // For address length 623 the configuration count is 5758 and the user-flash count 768. The
        // loop returns at the first match.
        for (const RowCounts& r : kRowCounts)
            if (r.addressLength == d.GetAddressLength())
                return number(keyword == kDEVICE_CFG_ROW_WIDTH ? r.cfgRows : r.ufmRows);
        return "0";
    case kSLAVE_ADDRESS_WRITE:
        return "0x" + HexByte(m_slaveWrite);
    case kSLAVE_ADDRESS_READ:
        return "0x" + HexByte(m_slaveRead);
    default:
        return std::string();
    }
}

// 2 to the power w - 1 for the address length w: the register's top bit.
std::string SvpComposer::InitialAddress() const
{
    const uint32_t w = m_device->GetAddressLength();
    const uint32_t bytes = (w + 7) / 8;
    char top[8];
    // The top byte is printed without padding. For w = 10 it is 1 << 1, so the digits are "2" and
    // "00", that is 0x200 or 2 to the 9th; when w is a multiple of 8 the top byte is 80.
    std::snprintf(top, sizeof top, "%x", w % 8 != 0 ? 1u << (w % 8 - 1) : 0x80u);
    std::string digits = top;
    for (uint32_t i = 1; i < bytes; ++i)
        digits += "00";
    return digits;
}

// A tab, "0x" and the register's hexadecimal digits, one per four bits of
// the boundary-scan register: a longer text keeps its rightmost digits, a
// shorter one gets leading zeros, so the row always reads back.
std::string SvpComposer::BoundaryScanLine(const std::string& text) const
{
    // Rounded up to whole digits: a register of 10 bits takes 3.
    const std::size_t digits = (static_cast<std::size_t>(m_device->GetBSCANLength()) + 3) / 4;
    std::string value = text;
    // The prefix goes first, because otherwise its two characters would count as digits and a
    // second "0x" would be put before them.
    if (value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X'))
        value.erase(0, 2);
    if (value.size() > digits)
        value = value.substr(value.size() - digits);
    else
        value.insert(0, digits - value.size(), '0');
    return "\t0x" + value + "\n";
}

std::string SvpComposer::IdDigits(bool mask) const
{
    const DeviceInfo& d = *m_device;
    const std::string comm = Text(d.GetComm());
    const bool zev = comm == "ZEV" || (comm == "DUAL" && m_protocol == "ZEV");
    if (zev) {
        // For a DUAL device under ZEV the mask is fixed at FF, whatever the device record holds; a
        // pure ZEV device uses the low byte of its recorded mask.
        if (mask && comm == "DUAL")
            return "FF";
        return HexByte(mask ? d.GetDeviceIDMask() : d.GetqorDeviceID());
    }
    if (comm != "JTAG" && comm != "DUAL")
        return std::string();
    const uint32_t number = mask ? d.GetDeviceIDMask() : d.GetjtagDeviceID();
    const int bits = d.GetIDLength();
    std::string digits;
    for (int i = 0; i < bits / 8; ++i) {
        const int shift = bits - 8 * (i + 1);
        // The highest byte comes first: 32 bits use the shifts 24, 16, 8 and 0. An identifier of
        // 40 bits begins with shift 32, which is undefined for a 32-bit number, so that byte is
        // written as 00.
        digits += HexByte(shift < 32 ? number >> shift : 0);
    }
    return digits;
}

// With length 3 and pattern "111", the line "PREDR HDR_LENGTH, HDR_PATTERN;" becomes "PREDR", tab,
// "3", tab, ",#111;". MarkLine repeats this layout with marks, so a change here must be made there
// too.
void SvpComposer::RegisterForm(std::string_view line, std::size_t at, uint16_t keyword, std::string& out) const
{
    int length = 0;
    const std::string* pattern = nullptr;
    const char* patternKeyword = nullptr;
    switch (keyword) {
    case kHDR_LENGTH:
        length = m_hdrLength, pattern = &m_hdrPattern, patternKeyword = "HDR_PATTERN";
        break;
    case kHIR_LENGTH:
        length = m_hirLength, pattern = &m_hirPattern, patternKeyword = "HIR_PATTERN";
        break;
    case kTDR_LENGTH:
        length = m_tdrLength, pattern = &m_tdrPattern, patternKeyword = "TDR_PATTERN";
        break;
    default:
        length = m_tirLength, pattern = &m_tirPattern, patternKeyword = "TIR_PATTERN";
        break;
    }
    out += bkit::TrimEnd(line.substr(0, at));
    // A length of 0 ends the statement at once and drops the rest of the template line, pattern
    // included.
    if (length == 0) {
        out += "\t0;\n";
        return;
    }
    out += "\t" + std::to_string(length);
    const std::string_view rest = bkit::TrimStart(line.substr(at + std::string_view(kKeywords[keyword]).size()));
    const std::size_t p = rest.find(patternKeyword);
    // A line that names just the length keeps its remaining text.
    if (p == std::string_view::npos) {
        out += rest;
        return;
    }
    out += "\t";
    out += bkit::TrimEnd(rest.substr(0, p));
    out += "#" + *pattern;
    out += bkit::TrimStart(rest.substr(p + std::string_view(patternKeyword).size()));
}

void SvpComposer::CombinedForm(std::string_view line, std::string& out) const
{
    std::string_view rest = line;
    // Each call writes the text up to its keyword and moves rest behind it. The keywords are
    // therefore replaced only where they stand in the order of the calls below; one that is not
    // found is skipped and leaves rest unchanged.
    const auto replace = [&](std::string_view keyword, const std::string& value) {
        const std::size_t p = rest.find(keyword);
        if (p == std::string_view::npos)
            return;
        out += bkit::TrimEnd(rest.substr(0, p));
        out += value;
        rest = bkit::TrimStart(rest.substr(p + keyword.size()));
    };
    char mask[16];
    std::snprintf(mask, sizeof mask, "0x%X", static_cast<unsigned>(m_device->GetDeviceIDMask()));
    // The factor is a long long so that eight times a large length does not overflow int.
    replace("TOTAL_TID_LENGTH", std::to_string(8LL * m_tdrLength));
    replace("DEVICE_ID_MASK", mask);
    replace("TOTAL_HID_LENGTH", std::to_string(8LL * m_hdrLength));
    out += rest;
}

std::string SvpComposer::MdrVectorLine(bool high) const
{
    const std::string vector = m_mdr ? Text(high ? m_mdr->GetIOProgramHighVector() : m_mdr->GetIOProgramLowVector())
                                     : std::string();
    // Past this point the vector is not empty, which means m_mdr is set; the code below relies on
    // that.
    if (vector.empty())
        return "\n";
    const std::string length = std::to_string(m_device->GetBSCANLength());
    // Dynamic IO adds the DMASK clause to the same SDR statement, so the semicolon moves behind
    // the mask.
    if (Text(m_mdr->GetMDRIOState()) == "Dynamic IO")
        return "\nSDR " + length + "  TDI (" + vector + ")\n\tDMASK (" + Text(m_mdr->GetIOProgramDMaskVector()) +
               ");\n";
    return "\nSDR " + length + "  TDI (" + vector + ");\n";
}

// Decides whether ComposeLine keeps the row-count and slave-address lines. Names are compared
// whole and without regard to letter case.
bool SvpComposer::IsRowWidthFamily() const
{
    const std::string family = Text(m_device->GetFamily());
    for (const char* name : {"Tavrin2", "Tavrin2_ENG", "BrenvokJuvo2_ENG", "BrenvokJuvo2"})
        if (devicedb::EqualsNoCase(family, name))
            return true;
    return false;
}

// The output name up to its ".svp" (found in any letter case, the name
// itself left as it is), trailing blanks removed, with ".bjd".
std::string SvpComposer::FileSaveName() const
{
    // "top.svp" and "top .svp" both give "top.bjd". A name without the extension, or one that
    // begins with it, is used in full.
    const int p = FindSubString(m_outputName.c_str(), ".svp", 0, true);
    const std::string_view stem = p > 0 ? std::string_view(m_outputName).substr(0, static_cast<std::size_t>(p))
                                                                   : std::string_view(m_outputName);
    return std::string(bkit::TrimEnd(stem)) + ".bjd";
}
