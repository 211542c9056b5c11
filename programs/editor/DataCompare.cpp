/*
 * Compares two data files chosen in a dialog and writes a report, asking and telling through the
 * CompareUi it is given. The file names alone decide the kind: a JEDEC pair, an ISC pair, or two
 * bitstreams that are both binary or both text, each with its own compare function. RunCompare
 * checks the fields in a fixed order, resolves devices for bitstreams, guards the output path,
 * then runs the compare and reports its outcome. The filter and proposal functions serve the
 * fields before that and keep no state. A binary or text mask for an ISC pair first goes through
 * promwright into a temporary ISC file.
 */
#include "programs/editor/DataCompare.h"

#include <filesystem>
#include <vector>

#include "base/FileDoor.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "platform/system/PrivateTempFolder.h"
#include "programs/editor/EditorStart.h"
#include "rules/CharFileUtil.h"
#include "rules/ConverterRunner.h"

namespace editor {

namespace fs = std::filesystem;

namespace {

// For telling kinds only: a path that will be opened must not pass through here, since lowering
// its case may name another file.
std::string Field(const std::string& text)
{
    return Lower(Trim(text));
}

bool Readable(const std::string& path)
{
    return IsFileReadable(path.c_str());
}

std::string NotFound(const std::string& path)
{
    return "File" + path + ": Not Found or Invalid.\r\n";
}

std::string FilterOf(const std::string& extension)
{
    // A label and its pattern parted by a bar, with a double bar at the end: "jed" gives "Data
    // File (*.jed)|*.jed||".
    return "Data File (*." + extension + ")|*." + extension + "||";
}

// The devices of two bitstreams; false (said or silently) when the compare
// does not go on.
bool ResolveBoth(const EditorContext& context, const std::string& first, const std::string& second, DeviceInfo*& a,
                 DeviceInfo*& b, CompareUi& ui)
{
    const std::string nameA = DeviceNameOf(first);
    const std::string nameB = DeviceNameOf(second);
    // The names come from the files themselves. Equal names go on without a question; a No stops
    // the compare with no further message.
    if (nameA != nameB && !ui.AskYesNo("The device " + nameA + " in file " + first + " is different with device " +
                                       nameB + " in file " + second + ". Continue?\r\n"))
        return false;
    a = ResolveDevice(context.database.get(), nameA);
    b = ResolveDevice(context.database.get(), nameB);
    // Both devices must resolve, even when the user accepted differing names, so a true result
    // means neither pointer is null.
    if (!a || !b) {
        ui.Message("Device is invalid or not support in this version.\r\n");
        return false;
    }
    return true;
}

// The sign of the result carries the outcome: 0 identical, positive different, negative a compare
// that failed.
void SayResult(int result, const std::string& first, const std::string& second, CompareUi& ui)
{
    if (result == 0)
        ui.Message("Operation Successful.\r\nFile " + first + " and File " + second + "\r\nare identical.\r\n");
    else if (result > 0)
        ui.Message("Operation successful.\r\nFile " + first + " and File " + second + "\r\nare different.\r\n");
    else
        ui.Message("Operation Unsuccessful.\r\nFile " + first + " and File " + second + "\r\ncomparion Error.\r\n");
}

} // namespace

bool IsJedecName(const std::string& path)
{
    // Found anywhere in the path, not just at its end, so "top.jedec" counts as well.
    return Field(path).find(".jed") != std::string::npos;
}

bool IsIscName(const std::string& path)
{
    return Field(path).find(".isc") != std::string::npos;
}

bool IsBinaryBitstreamName(const std::string& path)
{
    // Bitstreams with any other ending go to the text compare, and RunCompare refuses to mix the
    // two.
    return EndsWithAny(Trim(path), {".bit", ".msk", ".rbk"});
}

std::string ProposedOutput(const std::string& first)
{
    // The path keeps its case: another case names another file here. Only a
    // dot of the file's own name starts its extension.
    const std::string path = Trim(first);
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // The dot must come after the last slash: "/work/top.bit" proposes "/work/top.out", while in
    // "/work.d/top" the dot belongs to the folder and just ".out" is proposed.
    const bool named = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (named ? path.substr(0, dot) : std::string()) + ".out";
}

std::string SecondFileFilter(const std::string& first, bool& maskEnabled)
{
    // Cleared first, so that every return that does not set it leaves the mask disabled.
    maskEnabled = false;
    if (Trim(first).empty())
        return "Data File (*.jed;*.isc;*.rbt;*.bit)|*.jed;*.isc;*.rbt;*.bit||";
    const std::string ext = LowerExtension(first);
    if (ext.empty())
        return std::string();
    if (ext == "isc") {
        maskEnabled = true;
        return "Data File (*.isc;)|*.isc;||";
    }
    if (ext == "rbt" || ext == "rbka" || ext == "mska") {
        // Of the three text kinds, a mask is offered only when the first file is an rbka; the
        // binary kinds below do the same for rbk.
        maskEnabled = ext == "rbka";
        return "Data File (*.rbt;*.rbka;*.mska)|*.rbt;*.rbka;*.mska||";
    }
    if (ext == "bit" || ext == "rbk" || ext == "msk") {
        maskEnabled = ext == "rbk";
        return "Data File (*.bit;*.rbk;*.msk)|*.bit;*.rbk;*.msk||";
    }
    return FilterOf(ext);
}

std::string MaskFileFilter(const std::string& first)
{
    const std::string ext = LowerExtension(first);
    if (Trim(first).empty() || ext.empty())
        return std::string();
    if (ext == "rbt" || ext == "rbka" || ext == "mska")
        return "Data File (*.mska)|*.mska||";
    if (ext == "bit" || ext == "rbk" || ext == "msk")
        return "Data File (*.msk)|*.msk||";
    // The msk and mska offered here are not ISC files; RunCompare converts them before the
    // compare.
    if (ext == "isc")
        return "Data File (*.isc;*.mska;*.msk)|*.isc;*.mska;*.msk||";
    return FilterOf(ext);
}

int ConvertMaskToIsc(const std::string& programDirectory, const std::string& mask, const std::string& isc)
{
    const std::string converter = programDirectory + "/promwright";
    std::error_code ec;
    // The error code overload reports a missing or unreachable program as false instead of
    // throwing.
    if (!fs::is_regular_file(converter, ec))
        return -1;
    const rules::ProcessResult r =
        rules::RunProcess(converter, {"-infile", mask, "-oft", "-isc", "-outfile", isc}, programDirectory);
    return r.Succeeded() ? 0 : -1;
}

bool RunCompare(const EditorContext& context, const CompareFields& fields, CompareUi& ui)
{
    // Paths keep their case; the kinds are told on a lower-case copy.
    const std::string first = Trim(fields.first);
    const std::string second = Trim(fields.second);
    const std::string mask = Trim(fields.mask);
    const std::string output = Trim(fields.output);
    if (first.empty()) {
        ui.Message("Please Enter Fisrt Data File.\r\n");
        return false;
    }
    if (!Readable(first)) {
        ui.Message(NotFound(first));
        return false;
    }
    if (second.empty()) {
        ui.Message("Please Enter Second Data File.\r\n");
        return false;
    }
    if (!Readable(second)) {
        ui.Message(NotFound(second));
        return false;
    }
    DeviceInfo* deviceA = nullptr;
    DeviceInfo* deviceB = nullptr;
    const bool jedA = IsJedecName(first), jedB = IsJedecName(second);
    const bool iscA = IsIscName(first), iscB = IsIscName(second);
    // Devices and the early mask check concern bitstreams alone. With a JEDEC or ISC file on
    // either side both pointers stay null, and no branch reached then uses them.
    if (!jedA && !iscA) {
        if (!mask.empty() && !Readable(mask)) {
            ui.Message(NotFound(mask));
            return false;
        }
        if (!ResolveBoth(context, first, second, deviceA, deviceB, ui))
            return false;
    }
    if (output.empty()) {
        ui.Message("Please Enter Output File.\r\n");
        return false;
    }
    // The files compared are in use while the compare reads them: the
    // report may be none of them, nor any other file in use, and that is
    // said before the question to overwrite it.
    std::vector<bkit::FileUse> inputs;
    // The entries live in the vector until the function returns, so they cover the compare itself
    // as well as the check of the output below.
    for (const std::string* input : {&first, &second, &mask})
        inputs.push_back(bkit::FilesInUse::Enter(*input, "input"));
    if (const std::string refused = bkit::FilesInUse::Check(output); !refused.empty()) {
        ui.Message(refused + ".\r\n");
        return false;
    }
    // A No returns false without a message, so the dialog stays open for another output name.
    if (Readable(output) && !ui.AskYesNo(output + "\r\nThis file already exists.\r\nOverwrite existing file?"))
        return false;

    // A JEDEC or ISC file against a bitstream is of another type too.
    const auto differentTypes = [&] {
        ui.Message("Operation Unsuccessful.File " + first + " and File " + second + "\r\nare different Types.\r\n");
        return false;
    };
    int result = 0;
    if (jedA && jedB) {
        result = fnJEDFileCompare(first.c_str(), second.c_str(), output.c_str());
    } else if (iscA && iscB) {
        // An ISC pair skipped the mask check above, so here the mask is tested, and only when one
        // is given.
        if (mask.empty()) {
            result = fnISCFileCompare(first.c_str(), second.c_str(), "", output.c_str());
        } else if (!Readable(mask)) {
            ui.Message(NotFound(mask));
            return false;
        } else if (const std::string ext = LowerExtension(mask); ext == "msk" || ext == "mska") {
            const std::string& folder = platform::PrivateTempFolder();
            // A mask "/work/top.msk" becomes "top_mask.isc" in the private folder, leaving the
            // mask's own folder untouched.
            const std::string isc = folder + "/" + fs::path(mask).stem().string() + "_mask.isc";
            // The folder is tested first: when it is empty, the converter is not started on a path
            // at the root.
            if (folder.empty() || ConvertMaskToIsc(context.programDirectory, mask, isc) < 0) {
                ui.Message("File" + mask + ": Failed to convert to the ISC file.\r\n");
                return false;
            }
            result = fnISCFileCompare(first.c_str(), second.c_str(), isc.c_str(), output.c_str());
            // The converted mask is needed only during the compare, whose result is already held.
            bkit::RemoveFile(isc, {});
        } else {
            // A mask with any other extension is handed over as it is, taken to be an ISC file
            // already.
            result = fnISCFileCompare(first.c_str(), second.c_str(), mask.c_str(), output.c_str());
        }
    } else if (jedA || jedB || iscA || iscB) {
        return differentTypes();
    } else {
        const bool binA = IsBinaryBitstreamName(first), binB = IsBinaryBitstreamName(second);
        if (binA != binB)
            return differentTypes();
        // Neither file is JEDEC or ISC here, so ResolveBoth has succeeded and both devices are
        // set. An empty mask is passed on as an empty string.
        result = binA ? fnBITFileCompare(first.c_str(), deviceA, second.c_str(), deviceB, output.c_str(),
                                         context.programDirectory.c_str(), mask.c_str())
                      : fnRBTFileCompare(first.c_str(), deviceA, second.c_str(), deviceB, output.c_str(),
                                         context.programDirectory.c_str(), mask.c_str());
    }
    SayResult(result, first, second, ui);
    // True even when the result was negative: the compare ran and its failure has been told.
    return true;
}

} // namespace editor
