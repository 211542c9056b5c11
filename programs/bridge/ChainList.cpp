/*
 * Turns a chain file or a list of ID codes into device-list text. Run picks the path by the
 * input's extension: a chain goes through ReadChainRecords and FormatChainRecords, a list through
 * CompleteListFile and FormatList. Both build the whole text in memory first, and WriteTo then
 * puts it in place of the target file. Functions that can fail return one of the exit codes and
 * fill an error string, which Run prints before it applies the exit-code flag.
 */
#include "programs/bridge/ChainList.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "base/FileDoor.h"
#include "base/SameFile.h"
#include "base/WholeFile.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfCodec.h"
#include "chain/XcfFileFields.h"
#include "chain/XcfProject.h"
#include "devicedb/DatabaseLoader.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "platform/filewriter/AtomicFile.h"

namespace chainlister {
namespace {

// A list file is a few lines a device; anything near this size is no list.
constexpr std::size_t kMaxListBytes = 64u << 20;
// Eleven characters hold a sign and ten digits, such as "-2147483648". ParseList drops a line
// whose first field is longer.
constexpr std::size_t kMaxPositionField = 11;

// A null pointer becomes an empty string, so callers can compare and append without a test of
// their own.
std::string Text(const char* s)
{
    return s ? std::string(s) : std::string();
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The whitespace-separated fields of one line, at most the first two.
std::vector<std::string_view> FirstFields(std::string_view line)
{
    // The views point into the caller's text and are good only as long as that text is.
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (fields.size() < 2) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        // Trailing blanks end the search here rather than adding an empty field, so a blank line
        // gives no fields at all.
        if (i == line.size())
            break;
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// Leading decimal digits with an optional sign, as C's atoi reads them
// (no digits: 0).
long Decimal(std::string_view field)
{
    // strtol needs a terminated string, which a view into a longer text is not.
    const std::string s(field);
    // strtol sets errno on overflow but does not clear it on success, so an older ERANGE would
    // turn a good number into 0.
    errno = 0;
    long v = std::strtol(s.c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : v;
}

// Hexadecimal with or without "0x"; the low 32 bits of what it reads.
uint32_t Hex(std::string_view field)
{
    // "1A2B" and "0x1A2B" both give 0x1A2B. Nine digits lose the top one in the cast: "123456789"
    // gives 0x23456789. A field without hex digits gives 0.
    const std::string s(field);
    return static_cast<uint32_t>(std::strtoull(s.c_str(), nullptr, 16));
}

bool WriteAll(std::FILE* f, const std::string& text)
{
    // A short count is a failed write; an empty text counts as written.
    return std::fwrite(text.data(), 1, text.size(), f) == text.size();
}

// The list replaces `target` only when all of it was written.
int WriteTo(const std::string& target, const std::string& text, std::string& error)
{
    // A file in use is refused in the same words as the chain itself.
    if (const std::string refused = platform::AtomicFile::InUse(target); !refused.empty()) {
        error = refused + ".";
        return kCannotOpen;
    }
    // The steps run in order and stop at the first failure, so Commit is not reached after a short
    // write.
    platform::AtomicFile out;
    if (!out.Open(target) || !WriteAll(out.Stream(), text) || !out.Commit()) {
        error = "Cannot write the device list \"" + target + "\": " + out.GetError();
        return kCannotOpen;
    }
    return kListed;
}

int Usage(std::FILE* out)
{
    std::fputs(" chainlister [<exe directory>] <xcf filename> [negative exit code] [device list filename]\n"
               " Example: \n"
               " chainlister /usr/lib/tarkon MyChain.xcf false MyDevList.lst\n"
               " or \n"
               " chainlister /usr/lib/tarkon InDevList.lst false OutDevList.lst\n",
               out);
    return kListed;
}

} // namespace

// The comparison is exact: "a.Xcf" is unknown. The last dot of the whole path counts, so
// "dir.d/chain" has the extension ".d/chain" and is unknown too.
InputKind KindOf(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return InputKind::kUnknown;
    const std::string ext = path.substr(dot);
    if (ext == ".xcf" || ext == ".XCF")
        return InputKind::kChain;
    if (ext == ".lst" || ext == ".LST")
        return InputKind::kList;
    return InputKind::kUnknown;
}

int ReadChainRecords(const std::string& programDir, const std::string& chainFile, std::vector<DeviceRecord>& out,
                     std::string& error, std::vector<std::string>* files)
{
    // Each failure below returns before the first record is added, so a failed call leaves the
    // list empty.
    out.clear();
    XcfCodec codec;
    if (codec.InitXCFFile(chainFile.c_str(), programDir.c_str(), "READ") < 0) {
        error = "Cannot open the chain file \"" + chainFile + "\".";
        return kCannotOpen;
    }
    if (codec.Read() < 0 || !codec.GetXCF()) {
        error = "The chain file \"" + chainFile + "\" cannot be read.";
        // The codec's own messages follow the first line, one to a line.
        ErrorHandler* errors = codec.GetErrorHandler();
        for (int i = 0; i < errors->GetNumberOfErrorOccured(); ++i)
            error += "\n" + Text(errors->GetErrorOccured(i));
        return kCannotRead;
    }
    XcfProject& project = *codec.GetXCF();
    // Filled from the whole project before the search for a JTAG chain, so the caller gets the
    // names even when that search fails.
    if (files)
        *files = chain::FileFieldTexts(project);
    const XcfChain* jtag = nullptr;
    // The second condition ends the loop at the first match; later JTAG chains are not looked at.
    for (int i = 0; i < project.GetChainCount() && !jtag; ++i) {
        const XcfChain* chain = project.GetChain(i);
        if (chain && Text(chain->GetComm()) == "JTAG")
            jtag = chain;
    }
    if (!jtag) {
        error = "The chain file \"" + chainFile + "\" holds no JTAG chain.";
        return kWrongInput;
    }
    for (int i = 0; i < jtag->GetDeviceCount(); ++i) {
        const XcfChainDev& dev = *jtag->GetDevice(i);
        const XcfDevBypass& bypass = *dev.GetByPass();
        DeviceRecord r;
        r.name = Text(dev.GetPON());
        r.position = dev.GetPos();
        // An ID code with its top bit set turns negative: 0x80000001 is kept, and later written,
        // as -2147483647.
        r.id = static_cast<int32_t>(dev.GetDeviceID());
        r.instrLen = bypass.GetInstrLen();
        r.instrBits = Text(bypass.GetInstr());
        r.bypassLen = bypass.GetBypassLen();
        r.bypassBits = Text(bypass.GetBypassVal());
        r.dataFile = Text(dev.GetFile());
        out.push_back(std::move(r));
    }
    return kListed;
}

std::string FormatChainRecords(const std::vector<DeviceRecord>& records)
{
    // An empty field still gets its line, so a reader can count on eight lines for each device and
    // find a field by its place.
    std::string text;
    for (const DeviceRecord& r : records) {
        text += r.name + "\n" + std::to_string(r.position) + "\n" + std::to_string(r.id) + "\n" +
                std::to_string(r.instrLen) + "\n" + r.instrBits + "\n" + std::to_string(r.bypassLen) + "\n" +
                r.bypassBits + "\n" + r.dataFile + "\n";
    }
    return text;
}

std::vector<ListEntry> ParseList(std::string_view text)
{
    std::vector<ListEntry> entries;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline; it then ends with the text, and the next start lies
        // past the end and stops the loop.
        if (end == std::string_view::npos)
            end = text.size();
        const std::vector<std::string_view> fields = FirstFields(text.substr(start, end - start));
        start = end + 1;
        // The length is tested only after the check for no fields, as fields[0] does not exist on
        // a blank line.
        if (fields.empty() || fields[0].size() > kMaxPositionField)
            continue;
        ListEntry e;
        // A first field that is no number gives position 0, and the line is kept.
        e.position = Decimal(fields[0]);
        // A line with a position alone is kept with ID 0, which CompleteListFile then looks up
        // like any other.
        e.id = fields.size() > 1 ? Hex(fields[1]) : 0;
        entries.push_back(std::move(e));
    }
    return entries;
}

int CompleteListFile(const std::string& programDir, const std::string& listFile, std::vector<ListEntry>& out,
                     std::string& error)
{
    out.clear();
    // Owns the database for the whole function, since the info pointers in the loop below come
    // from it.
    std::unique_ptr<DeviceList> db;
    std::vector<std::string> errors;
    if (devicedb::LoadDeviceDatabase(programDir, "", db, errors) < 0 || !db) {
        error = "Cannot read the device database beside \"" + programDir + "\".";
        for (const std::string& e : errors)
            error += "\n" + e;
        return kCannotOpen;
    }
    std::string text;
    // The text is read in full here and the file is not needed afterwards, which lets ListIds
    // write its result over the same path.
    const bkit::WholeFile read = bkit::ReadRegularFile(listFile, text, kMaxListBytes);
    if (read != bkit::WholeFile::kRead) {
        error = read == bkit::WholeFile::kTooLarge ? "The list file \"" + listFile + "\" is too large."
                                                   : "Cannot open the list file \"" + listFile + "\".";
        return kCannotOpen;
    }
    out = ParseList(text);
    for (ListEntry& e : out) {
        const DeviceInfo* info = db->GetDeviceWithCommAndID("JTAG", e.id);
        if (info) {
            // The ID from the database replaces the one in the list, so the line written can
            // differ from the line read.
            e.id = info->GetjtagDeviceID();
            e.name = Text(info->GetCodeName());
        } else {
            // An unknown ID stays as it was read and its line is still written, so no parsed entry
            // is lost.
            e.name = "UnKnown";
        }
    }
    return kListed;
}

std::string FormatList(const std::vector<ListEntry>& entries)
{
    std::string text;
    // The longest text is 20 characters of a 64-bit position, 10 of the ID and two spaces, 33 with
    // the terminator. The name has no such limit and is appended outside the buffer.
    char buf[48];
    for (const ListEntry& e : entries) {
        std::snprintf(buf, sizeof buf, "%ld 0x%.8X ", e.position, static_cast<unsigned>(e.id));
        text += buf + e.name + "\n";
    }
    return text;
}

namespace {

// The files the chain names are in use while its list is written: as
// named, and as found beside the chain, since either may be the one meant.
std::vector<bkit::FileUse> EnterChainFiles(const std::string& chainFile, const std::vector<std::string>& files)
{
    namespace fs = std::filesystem;
    std::vector<bkit::FileUse> uses;
    // Empty for a bare file name; joining it would only enter the same name twice.
    const fs::path folder = fs::path(chainFile).parent_path();
    // For "/work/a.xcf" naming "d.jed", both "d.jed" and "/work/d.jed" are entered.
    for (const std::string& file : files) {
        uses.push_back(bkit::FilesInUse::Enter(file, "input"));
        if (!folder.empty() && fs::path(file).is_relative())
            uses.push_back(bkit::FilesInUse::Enter((folder / file).string(), "input"));
    }
    return uses;
}

int ListChain(const std::string& programDir, const std::string& input, const std::string* target, std::FILE* out,
              std::string& error)
{
    std::vector<DeviceRecord> records;
    std::vector<std::string> files;
    const int code = ReadChainRecords(programDir, input, records, error, &files);
    if (code != kListed)
        return code;
    const std::string text = FormatChainRecords(records);
    // Not read again, but it has to live until the return so that the uses last through the write
    // below.
    const std::vector<bkit::FileUse> uses = EnterChainFiles(input, files);
    if (target)
        return WriteTo(*target, text, error);
    // The flush brings out a failure of buffered output here, while it can still change the exit
    // code.
    if (!WriteAll(out, text) || std::fflush(out) != 0) {
        error = "Cannot write the device list to standard output.";
        return kCannotOpen;
    }
    return kListed;
}

int ListIds(const std::string& programDir, const std::string& input, const std::string& target, std::string& error)
{
    std::vector<ListEntry> entries;
    const int code = CompleteListFile(programDir, input, entries, error);
    // The target is touched only after the input was read and completed; a failure before that
    // leaves it as it was.
    return code != kListed ? code : WriteTo(target, FormatList(entries), error);
}

} // namespace

int Run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err)
{
    if (args.size() < 2)
        return Usage(out);
    const std::string& programDir = args[0];
    const std::string& input = args[1];
    // Only the exact word "false" keeps codes negative; a missing argument or any other text makes
    // them positive.
    const bool absolute = args.size() < 3 || args[2] != "false";
    const std::string* target = args.size() > 3 ? &args[3] : nullptr;

    std::string error;
    int code = kWrongInput;
    // A device-list file named as the input is refused as an input that
    // cannot be opened; a list input without one is completed in place.
    const bool overInput = target && bkit::IsSameFile(input, *target);
    // Naming the input as its own output is sent to the unknown case, so the input is not opened
    // for listing.
    switch (overInput ? InputKind::kUnknown : KindOf(input)) {
    case InputKind::kChain:
        code = ListChain(programDir, input, target, out, error);
        break;
    case InputKind::kList:
        // Without a device-list file the list is completed in place.
        code = ListIds(programDir, input, target ? *target : input, error);
        break;
    case InputKind::kUnknown:
        if (overInput) {
            code = kCannotOpen;
            error = bkit::OutputIsInputText(*target, input) + ".";
        } else {
            error = "\"" + input + "\" is neither a chain file (.xcf) nor a list file (.lst).";
        }
        break;
    }
    if (code != kListed && !error.empty())
        std::fprintf(err, "chainlister: %s\n", error.c_str());
    // kCannotOpen comes back as 2, or as -2 with "false"; kWrongInput is 1 either way.
    return absolute && code < 0 ? -code : code;
}

} // namespace chainlister
