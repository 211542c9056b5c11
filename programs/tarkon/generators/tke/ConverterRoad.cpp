/*
 * Builds the argument lists for the external SVF converters from a project's chains, runs a
 * converter, and puts its results in place. PassThroughArguments walks chains and devices in
 * order, since the position of an argument tells the converter the position of the device.
 * ConvertApart writes into a scratch folder and returns that path, or an empty string on failure.
 * PlaceConvertedTogether then takes the scratch files to their targets as one set and removes
 * them. CheckSequentialHeaders is a separate check of how many bypass bits a chain needs. The
 * shared state is the ShellContext, which supplies the start folder and takes the messages.
 */
#include "programs/tarkon/generators/tke/ConverterRoad.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "base/Blanks.h"
#include "base/FileDoor.h"
#include "platform/filewriter/AtomicFile.h"
#include "platform/system/StopSignals.h"
#include "platform/filewriter/AtomicFileSet.h"
#include "programs/tarkon/svf/ChainShared.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/ConverterRunner.h"
#include "staplrunner/QorStapl.h"

namespace tarkon::tke {
namespace {

// Building a std::string from a null pointer is undefined, so a missing text from the project
// becomes an empty one here and can be compared or joined freely.
std::string Text(const char* s)
{
    return s ? std::string(s) : std::string();
}

// The casts matter: tolower on a negative char, as in a name with accented letters, is undefined.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A null input option means that the converter takes input files as bare words, as versions 8 and
// 9 do. The last column is the word in front of the output file.
const Converter kConverters[] = {
    {8, "/TarkonEmbedded/Version8/svf2tke8", nullptr, "-o"},
    {9, "/TarkonEmbedded/Version9/svf2tke9", nullptr, "-o"},
    {10, "/TarkonEmbedded/Version10/svf2tke10", "-infile", "-outfile"},
    {11, "/TarkonEmbedded/Version11/svf2tke11", "-infile", "-outfile"},
    {12, "/TarkonEmbedded/Version12/svf2tke12", "-infile", "-outfile"},
};

// The converter runs in the program's folder: relative names would miss.
std::string Absolute(const std::string& path)
{
    // The error_code form does not throw when the path cannot be resolved; the name is then passed
    // on as it was given. Normalizing works on the text alone: "/a/./b/../c.svf" becomes
    // "/a/c.svf".
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(path, ec);
    return ec ? path : file.lexically_normal().string();
}

// A frequency of 0 adds nothing and leaves the clock to the converter; 25 adds "-c" and "25M".
void AddClock(std::vector<std::string>& args, const XcfChainDev* device)
{
    const int mhz = static_cast<int>(device->GetDeviceOption()->GetTCKFrequency());
    if (mhz != 0) {
        args.push_back("-c");
        args.push_back(std::to_string(mhz) + "M");
    }
}

// A device the converter passes in bypass: its instruction length, read from
// its own file where it is played from one; false after the message when
// that length cannot be read.
bool AddBypass(ShellContext& context, std::vector<std::string>& args, const XcfChain& chain,
               const XcfChainDev& device, int position, const PassThroughStyle& style)
{
    // The position counts from 1 here. An instruction length of 8 becomes "-bypass 8", or a bare
    // "8" for a style without the word.
    svfgen::DeviceBypass bypass;
    if (!svfgen::ChainDeviceBypass(context, chain, device, position, bypass))
        return false;
    if (style.bypassWord)
        args.push_back("-bypass");
    args.push_back(std::to_string(bypass.instructionLength));
    return true;
}

// A JTAG-STAPL device's action played into an SVF file for the converter;
// a device that cannot be played stays in bypass.
bool AddStaplDevice(ShellContext& context, std::vector<std::string>& args, const XcfChain& chain,
                    XcfChainDev* device, int position, const PassThroughStyle& style)
{
    // The position in the name keeps two such devices of a chain apart: the third device, index 2,
    // gets "JTAG-STAPL2.svf".
    const std::string svf = style.staplFolder + "/" + Text(device->GetName()) + std::to_string(position) + ".svf";
    const std::string action = stapl::ActionOfOperation(Text(device->GetOperation()));
    const int mhz = static_cast<int>(device->GetDeviceOption()->GetTCKFrequency());
    const int rc =
        qorSTAPL(Text(device->GetFile()).c_str(), action.c_str(), 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 1, 0,
                 mhz, 1, svf.c_str(), context.g_strLogFileName.c_str(), context.g_strStartDir.c_str(), 0, 0, 0, 0);
    if (rc == 0) {
        args.push_back("-infile");
        args.push_back(svf);
        AddClock(args, device);
        return true;
    }
    DisplayMessage(context,
                   "\r\nFailed to build SVF File for the JTAG-STAPL device.\r\nDevice will be put in bypass mode.\r\n");
    // The position came in counted from 0, while the bypass lookup counts from 1, so index 2 is
    // asked for as device 3.
    return AddBypass(context, args, chain, *device, position + 1, style);
}

} // namespace

// Returns null for a version not in the table, so the result must be checked before use.
const Converter* ConverterOf(int version)
{
    for (const Converter& c : kConverters)
        if (c.version == version)
            return &c;
    return nullptr;
}

// The table's paths begin with a slash, so the start folder is joined without one.
std::string ConverterPath(const ShellContext& context, const Converter& converter)
{
    return context.g_strStartDir + converter.program;
}

bool IsPassThroughSvfDevice(XcfChainDev* device)
{
    return Text(device->GetName()) == "JTAG-SVF" && EqualNoCase(Text(device->GetOperation()), "Process SVF");
}

// No value means that a bypass length could not be read and the run must end. An empty list is a
// different answer: it is a success in which no device gave an argument.
std::optional<std::vector<std::string>> PassThroughArguments(ShellContext& context, XcfProject& project,
                                                             const PassThroughStyle& style)
{
    // A version without a table entry is handled like one without an input option, and its files
    // go in as bare words.
    const Converter* converter = ConverterOf(style.version);
    const bool inputWord = converter && converter->inputOption;
    std::vector<std::string> args;
    for (int i = 0; i < project.GetChainCount(); ++i) {
        XcfChain* chain = project.GetChain(i);
        if (!chain || (style.skipZevChains && Text(chain->GetComm()) == "ZEV"))
            continue;
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            if (!device)
                continue;
            // The order of the branches is the rule: SVF devices give their own file, STAPL
            // devices are played only if the style asks for it, and whatever is left, including a
            // STAPL device set to "Bypass", is passed over by its instruction length.
            if (IsPassThroughSvfDevice(device)) {
                if (inputWord)
                    args.push_back("-infile");
                args.push_back(Absolute(Text(device->GetFile())));
                const std::string vendor = Text(device->GetDeviceOption()->GetSVFVendor());
                // Only these two vendor names are passed on; with another one the converter gets
                // no "-v".
                if (vendor == "XILINX" || vendor == "ALTERA") {
                    args.push_back("-v");
                    args.push_back(vendor);
                }
                AddClock(args, device);
            } else if (style.staplDevices && Text(device->GetName()) == "JTAG-STAPL" &&
                       Text(device->GetOperation()) != "Bypass") {
                if (!AddStaplDevice(context, args, *chain, device, d, style))
                    return std::nullopt;
            } else if (!AddBypass(context, args, *chain, *device, d + 1, style)) {
                return std::nullopt;
            }
        }
    }
    return args;
}

// While one device is worked on, the instruction bits of the devices before and after it must be
// filled in. The larger of the two sides, over all devices not in bypass, must fit the row limit.
// Lengths of 8, 10 and 5 give 0 and 15, 8 and 5, then 18 and 0, so the chain needs 18 bits.
// Returns 0 if every chain fits and -18 if one does not or a length cannot be read.
int CheckSequentialHeaders(ShellContext& context, XcfProject& project, long rowLimit)
{
    for (int i = 0; i < project.GetChainCount(); ++i) {
        XcfChain* chain = project.GetChain(i);
        if (!chain || Text(chain->GetComm()) == "ZEV")
            continue;
        const int count = chain->GetDeviceCount();
        // Running sums with one slot more than there are devices: before[d] holds the bits ahead
        // of device d, and the last slot holds the total. Lengths of 8, 10 and 5 give 0, 8, 18,
        // 23.
        std::vector<long long> before(static_cast<std::size_t>(count) + 1, 0);
        for (int d = 0; d < count; ++d) {
            const XcfChainDev* device = chain->GetDevice(d);
            svfgen::DeviceBypass bypass;
            if (device && !svfgen::ChainDeviceBypass(context, *chain, *device, d + 1, bypass))
                return -18;
            before[static_cast<std::size_t>(d) + 1] = before[static_cast<std::size_t>(d)] + bypass.instructionLength;
        }
        long long longest = 0;
        for (int d = 0; d < count; ++d) {
            const XcfChainDev* device = chain->GetDevice(d);
            // A device in bypass is not worked on and needs no header of its own, but its bits
            // still count in the sums for the others.
            if (!device || EqualNoCase(Text(device->GetOperation()), "Bypass"))
                continue;
            const auto at = static_cast<std::size_t>(d);
            longest = std::max({longest, before[at], before.back() - before[at + 1]});
        }
        // A header of exactly the limit still fits.
        if (longest <= rowLimit)
            continue;
        const std::string why = "The chain of " + std::to_string(count) + " devices needs a header of " +
                                std::to_string(longest) + " instruction bits; a TKE file holds at most " +
                                std::to_string(rowLimit) + " bits in a header.";
        DisplayMessage(context, "\r\n" + why + "\r\n");
        NoteRunEnding(context, why);
        return -18;
    }
    return 0;
}

// The stamp is in local time with a two-digit year, such as "03/04/26 05:06:07", and ends in two
// blanks before the line break.
std::string ConverterHeaderText(const ShellContext&)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S  ", &local);
    return std::string("CREATED BY: Tarkon(R) System Version ") + kProgramVersion + "\n" + "CREATION DATE: " + stamp +
           "\n";
}

// Only the file name of the target is used: "/out/a.tke" with the scratch folder "/tmp/s" is
// written to "/tmp/s/a.tke", and the target itself is not touched. Targets that share a file name
// therefore need separate scratch folders.
std::string ConvertApart(ShellContext& context, const std::string& program, std::vector<std::string> args,
                         const std::string& outputOption, const std::string& target,
                         const std::string& scratchFolder)
{
    if (scratchFolder.empty())
        return std::string();
    const std::string scratch = scratchFolder + "/" + std::filesystem::path(target).filename().string();
    // The list is the function's own copy, so the output words added at its end do not show up in
    // the caller's list.
    args.push_back(outputOption);
    args.push_back(scratch);
    std::string said;
    const rules::ProcessResult r = rules::RunProcess(program, args, context.g_strStartDir, said);
    std::error_code ec;
    // A good exit is not enough: the converter must also have left a regular file, or the run
    // counts as failed.
    if (r.Succeeded() && std::filesystem::is_regular_file(scratch, ec))
        return scratch;
    bkit::RemoveFile(scratch, {});
    // A run the user stopped is no converter failure, so no cause is noted for it.
    if (RunStopped())
        return std::string();
    // The converter's own words say why (its last line names the failure);
    // a run without a window shows nothing else of them.
    constexpr std::size_t kShown = 4000;
    // The end is kept because the failure is named there: of 5000 characters the first 1000 go.
    // The search below sees only what is kept.
    if (said.size() > kShown)
        said.erase(0, said.size() - kShown);
    // The last line that names a failure or an error, else the last one of
    // words (the converters close with a boxed "FAIL!").
    std::string last, named;
    // Walks the lines from the last to the first and stops at the first one that names a failure.
    // Setting end to the line break's position leaves the break out of the next line, and 0 ends
    // the loop once the first line is done.
    for (std::size_t end = said.size(); end > 0 && named.empty();) {
        const std::size_t start = said.rfind('\n', end - 1);
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        const std::string line(bkit::TrimSpace(std::string_view(said).substr(from, end - from)));
        end = start == std::string::npos ? 0 : start;
        // Skips empty lines, the sides of a box and its borders, so a boxed "FAIL!" does not hide
        // the line above that gives the reason.
        if (line.empty() || line.find('|') != std::string::npos || line.find_first_not_of("+-= ") == std::string::npos)
            continue;
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower.find("fail") != std::string::npos || lower.find("error") != std::string::npos)
            named = line;
        else if (last.empty() && std::any_of(line.begin(), line.end(), [](unsigned char c) { return std::isalpha(c); }))
            last = line;
    }
    // A line that names a failure wins over a later line of plain words: "Error: bad row" followed
    // by "Done" gives "Error: bad row".
    if (!named.empty())
        last = named;
    const std::string name = std::filesystem::path(program).filename().string();
    // The causes run from the most telling to the least: not started at all, then the converter's
    // own line, then the exit code, and the signal only when the process did not exit by itself.
    const std::string cause = !r.started ? "Error running " + program + "."
                              : !last.empty() ? name + ": " + last
                              : r.exited     ? name + " ended with exit code " + std::to_string(r.exitCode) + "."
                                             : name + " ended by signal " + std::to_string(r.signal) + ".";
    if (!said.empty())
        DisplayMessage(context, "\r\n" + said + (said.back() == '\n' ? "" : "\r\n"));
    NoteRunCause(context, cause);
    return std::string();
}

// All the copies must succeed before the single Commit is called, so a failed copy or a stop
// request means that no commit is tried. An empty list returns false.
bool PlaceConvertedTogether(const std::vector<ConvertedFile>& files, std::string* failed, std::string* why)
{
    platform::AtomicFileSet set;
    bool placed = !files.empty() && !platform::StopAsked();
    for (std::size_t i = 0; placed && i < files.size(); ++i) {
        const ConvertedFile& file = files[i];
        // The chain stops at its first failing step, and the loop ends with it, so failed names
        // the first target that could not be prepared. An empty converted path, which is how
        // ConvertApart reports a failure, counts as one.
        placed = !file.converted.empty() && set.Open(file.target) && set.CopyFrom(file.converted) &&
                 set.FinishLast() && !platform::StopAsked();
        if (!placed && failed)
            *failed = file.target;
    }
    if (placed) {
        placed = PlaceRunOutputs([&set] { return set.Commit(); });
        // The index is held to the last file in case the set gives one past the end. The list
        // cannot be empty here, because placed would then have been false from the start.
        if (!placed && failed)
            *failed = files[std::min(set.GetFailedIndex(), files.size() - 1)].target;
    }
    if (!placed && why)
        *why = set.GetError();
    // The scratch files go whether or not the placing worked, so a caller cannot use the converted
    // paths again after this call.
    for (const ConvertedFile& file : files)
        if (!file.converted.empty())
            bkit::RemoveFile(file.converted, {});
    return placed;
}

// Gives the command as one line of text. An argument with a blank, or an empty one, is put in
// quotes so that it can be seen as one word: "-o" and "my file.tke" give -o "my file.tke". The
// program's own path is not quoted, and RunProcess takes the list rather than this text.
std::string CommandText(const std::string& program, const std::vector<std::string>& args)
{
    std::string text = program;
    for (const std::string& a : args)
        text += a.find(' ') == std::string::npos && !a.empty() ? " " + a : " \"" + a + "\"";
    return text;
}

} // namespace tarkon::tke
