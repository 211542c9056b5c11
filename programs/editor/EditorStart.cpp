/*
 * Checks what the editor needs before it starts and decides how a data file is shown.
 * PrepareEditor looks for the support files and then loads the device database into the
 * EditorContext. PlanOpening uses that database to find the device named in a file's header, and
 * tries a listing of a bitstream first; failing that, a binary file becomes a hex dump and
 * anything else is shown as its own text.
 */
#include "programs/editor/EditorStart.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/BCString.h"
#include "base/FileDoor.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DatabaseLoader.h"
#include "platform/system/PrivateTempFolder.h"

namespace editor {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMainProgram = "tarkon";

// The error_code form does not throw, so a path that cannot be examined counts as absent.
bool Exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

std::string ListingPath(const std::string& path)
{
    const std::string& folder = platform::PrivateTempFolder();
    if (folder.empty())
        return std::string();
    return folder + "/" + fs::path(path).filename().string() + "_";
}

} // namespace

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string LowerExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return std::string();
    return Lower(Trim(path.substr(dot + 1)));
}

bool EndsWithAny(const std::string& path, std::initializer_list<const char*> suffixes)
{
    const std::string lower = Lower(path);
    for (const char* s : suffixes) {
        const std::string suffix(s);
        // The size test has to come first, since the unsigned subtraction would wrap for a path
        // shorter than the suffix. As only the end counts, ".rbk" does not match top.rbka.
        if (lower.size() >= suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    }
    return false;
}

bool PrepareEditor(EditorContext& context, const std::string& programDirectory, std::string& message)
{
    context.programDirectory = programDirectory;
    context.databaseDirectory = programDirectory + "/DataBase";
    const std::string tail = "\r\n This file is necessary to run " + std::string(kMainProgram) + ".\r\n";
    // Either device list will do; the start ends here only when both are absent.
    if (!Exists(context.databaseDirectory + "/Tarkon_All.xdf") && !Exists(context.databaseDirectory + "/Tarkon.xdf")) {
        message = "The device list file cannot be opened or cannot be found in the database directory of " +
                  std::string(kMainProgram) + "." + tail;
        return false;
    }
    for (const char* name :
         {"QorXCF.dtd", "QorXDF.dtd", "SVF_Plus.dtd", "DIV_Avid_Iviz.dtd", "ErrorList.txt", "PackagePinMap.dat"}) {
        if (!Exists(programDirectory + "/" + name)) {
            message = "File: " + std::string(name) + " cannot be opened or cannot be found in the same directory as " +
                      kMainProgram + "." + tail;
            return false;
        }
    }
    // The database is loaded into a local and moved into the context at the very end, so a failed
    // load leaves context.database as it was.
    std::unique_ptr<DeviceList> db;
    devicedb::DatabaseLoadFailure failure;
    using File = devicedb::DatabaseLoadFailure::File;
    using Step = devicedb::DatabaseLoadFailure::Step;
    const std::string databaseDirectory = (fs::path(programDirectory) / "DataBase").string();
    if (devicedb::LoadDeviceDatabase(programDirectory, databaseDirectory, std::string(), db, failure, {}) < 0 || !db) {
        // The main file that cannot be read at all, the reader's errors in
        // the main file, then the same two of a merged file.
        message.clear();
        const bool merged = failure.file == File::kPartial;
        // The reader's own texts are shown for a main file that failed at the read step and for a
        // merged file at any step but opening. A merged file that could not be opened gets its
        // path alone, and what remains gets the short last message.
        if (failure.step == Step::kRead || (merged && failure.step != Step::kOpen)) {
            for (const std::string& e : failure.texts)
                message += failure.path + ": " + e + "\n";
            message += merged ? "\r\nDevice XDF File Read failed.\r\n" : "\r\nDevice XDF file Read Failed.\r\n";
        } else if (merged) {
            message = "Device File: " + failure.path + " failed to load.\r\n";
        } else {
            message = "Device XDF File Read Failed.\r\n";
        }
        return false;
    }
    context.database = std::move(db);
    return true;
}

// The tries run from exact to loose and the first match wins. For abc-10-xy the last try looks up
// abc-10, by code name only. Just one dash part is cut, and a name with nothing but blanks before
// its last dash finds no device.
DeviceInfo* ResolveDevice(const DeviceList* database, const std::string& name)
{
    if (!database || name.empty())
        return nullptr;
    if (DeviceInfo* d = database->GetDeviceWithCodeName(name.c_str()))
        return d;
    if (DeviceInfo* d = database->GetDeviceWithPON(name.c_str(), false))
        return d;
    const std::size_t dash = name.rfind('-');
    if (dash == std::string::npos)
        return nullptr;
    const std::string cut = Trim(name.substr(0, dash));
    return cut.empty() ? nullptr : database->GetDeviceWithCodeName(cut.c_str());
}

std::string DeviceNameOf(const std::string& path)
{
    BCString name;
    GetDeviceNameFromFile(name, path.c_str());
    return std::string(name.c_str());
}

Opening PlanOpening(const EditorContext& context, const std::string& path, bool& listingFailed)
{
    Opening o;
    o.dataFile = path;
    listingFailed = false;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        o.error = "Cannot open " + path + ".\r\n";
        return o;
    }
    const bool binary = EndsWithAny(path, {".bit", ".msk", ".rbk"});
    DeviceInfo* device = ResolveDevice(context.database.get(), DeviceNameOf(path));
    if (device && (binary || EndsWithAny(path, {".rbt", ".rbka", ".mska"}))) {
        const std::string listing = ListingPath(path);
        // Opening the listing here shows whether it can be written before the converter is given
        // its name. A failure is only flagged, and the opening goes on as text or hex dump.
        std::FILE* probe = listing.empty() ? nullptr : bkit::OpenForWriting(listing, "wb", {});
        if (!probe) {
            listingFailed = true;
        } else {
            std::fclose(probe);
            const int result = binary ? fnBITFileDisplay(path.c_str(), device, listing.c_str(), "")
                                      : fnRBTFileDisplay(path.c_str(), device, listing.c_str(), "");
            if (result >= 0) {
                o.ok = true;
                o.shown = listing;
                o.temporary = true;
                return o;
            }
            // Whatever the failed conversion left has to go, as the caller will not be told of
            // this listing; a binary file then uses the same path for its hex dump.
            bkit::RemoveFile(listing, {});
        }
    }
    // An ASCII bitstream whose device is unknown or whose listing failed also ends up here, shown
    // as itself.
    if (!binary) {
        o.ok = true;
        o.plainText = true;
        o.shown = path;
        return o;
    }
    const std::string dump = ListingPath(path);
    // This overload takes no device, which makes the dump the last resort for a binary file.
    if (!dump.empty() && fnBITFileDisplay(path.c_str(), dump.c_str()) >= 0) {
        o.ok = true;
        o.hexDump = true;
        o.shown = dump;
        o.temporary = true;
        return o;
    }
    if (!dump.empty())
        bkit::RemoveFile(dump, {});
    o.error = "Cannot open " + path + ".\r\n";
    return o;
}

} // namespace editor
