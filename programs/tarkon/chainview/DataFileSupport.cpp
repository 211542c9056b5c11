/*
 * Serves the chain view with file and fuse-data helpers. Paths are classified by extension and by
 * what lies on disk, and new content is first written to a staged file and then moved over the
 * user's file in one replacement. Names resolved for a dialog are noted on the way in and put back
 * afterwards if the device still holds them. The field helpers append rows to fuse data and report
 * failure by returning false.
 */
#include "programs/tarkon/chainview/DataFileSupport.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "base/BByteBuffer.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/Package.h"
#include "fusedata/SvpData.h"
#include "base/FileDoor.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"

namespace chainview {

std::string LowerExtension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

DataFileKind KindOfDataFile(const std::string& path)
{
    const std::string ext = LowerExtension(path);
    if (ext == ".isc")
        return DataFileKind::Isc;
    if (ext == ".bit")
        return DataFileKind::BinaryBitstream;
    if (ext == ".rbt" || ext == ".msk")
        return DataFileKind::AsciiBitstream;
    // Every other extension, and a name without one, is treated as JEDEC.
    return DataFileKind::Jedec;
}

FileState StateOf(const std::string& path)
{
    std::error_code ec;
    // The error_code overload does not throw, so a path that cannot be examined counts as Missing.
    // Links are followed: a link to a folder is a Directory, a dangling one is Missing.
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status))
        return FileState::Missing;
    return std::filesystem::is_directory(status) ? FileState::Directory : FileState::Present;
}

std::string PrivateRunFile(const std::string& name, const std::string& fallbackFolder)
{
    const std::string& folder = PrivateTempFolder();
    return (folder.empty() ? fallbackFolder : folder) + "/" + name;
}

std::string StagingName()
{
    if (PrivateTempFolder().empty())
        return {};
    std::string pattern = PrivateTempFolder() + "/staged.XXXXXX";
    // mkstemp creates the file and writes the chosen name over the X characters in pattern. The
    // descriptor is closed at once, but the empty file stays and keeps the name taken until the
    // writer opens it.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return {};
    ::close(fd);
    return pattern;
}

bool ReplaceFromStaged(const std::string& staged, const std::string& target, const bkit::WritePermit& permit)
{
    platform::AtomicFile out;
    // The steps run left to right and stop at the first failure, so Commit is reached only after a
    // complete copy. The staged file is removed in either case; a caller cannot retry with the
    // same one.
    const bool ok = out.Open(target, permit) && out.CopyFrom(staged) && out.Commit();
    bkit::RemoveFile(staged, {});
    return ok;
}

std::vector<std::string> EntityNames(const DeviceInfo& device)
{
    std::vector<std::string> names;
    const PackageList* packages = device.GetDevicePackage();
    for (int i = 0; i < packages->GetPackageCount(); ++i) {
        const Package* package = packages->GetPackage(i);
        if (!package || !package->GetBackupPON())
            continue;
        std::string name;
        // Blanks are dropped and separators replaced character by character: "LC-4 A/B" becomes
        // "LC_4A_B". Equal names from two packages are both kept.
        for (char c : std::string(package->GetBackupPON())) {
            if (c == ' ')
                continue;
            name.push_back(c == '-' || c == '/' ? '_' : c);
        }
        names.push_back(name);
    }
    return names;
}

std::string EntityText(const DeviceInfo& device)
{
    std::string text;
    for (const std::string& name : EntityNames(device)) {
        if (!text.empty())
            text += ", \n\t\t\t\t\t\t";
        text += name;
    }
    return text;
}

bool AddByteField(SvpData& data, const char* name, const std::vector<unsigned char>& bytes)
{
    SVFDataField* field = data.AddDataField();
    field->SetFieldName(name);
    // The row width is given in bits, eight per byte. On failure the new field stays in data,
    // partly filled, so the caller should discard the data; an empty list writes nothing and
    // succeeds.
    BByteBuffer* row = field->AddRow(static_cast<int>(bytes.size() * 8));
    for (unsigned char b : bytes)
        if (!row || !row->WriteData(b))
            return false;
    return true;
}

std::vector<unsigned char> SendraConfigWord(bool byteShift)
{
    return {0xFF, 0xFF, 0xFF, static_cast<unsigned char>(byteShift ? 0xFC : 0xFD)};
}

bool CopyMaskField(SvpData& data, const SvpData& source)
{
    SVFDataField* mask = source.GetDataField("FuseArray_MASK");
    // A source without a mask is no error: there is nothing to copy, and data gets no empty field.
    if (!mask)
        return true;
    SVFDataField* copy = data.AddDataField();
    copy->SetFieldName("FuseArray_MASK");
    // Rows are numbered from 1, so the last valid index is the count itself.
    for (int r = 1; r <= mask->GetRowCount(); ++r) {
        BByteBuffer* from = mask->GetRow(r);
        BByteBuffer* to = copy->AddRow(mask->GetRowWidth(r));
        if (!from || !to)
            return false;
        for (unsigned i = 0; i < from->GetTotalSize(); ++i)
            if (!to->WriteData(from->ReadData(static_cast<int>(i))))
                return false;
    }
    return true;
}

void ResolveNamedFile(std::string& field, const std::string& chainFile, std::vector<NamedFile>& files,
                      std::function<const char*(const XcfChainDev&)> stored,
                      std::function<void(XcfChainDev&, const char*)> put)
{
    // The given name is copied before field is overwritten. A name that resolves to itself leaves
    // no record, so KeepNamedFiles has nothing to undo for it.
    NamedFile named{field, tarkon::ResolveDataFile(chainFile, field), std::move(stored), std::move(put)};
    field = named.found;
    if (named.found != named.given)
        files.push_back(std::move(named));
}

bool KeepNamedFiles(XcfChainDev& device, const std::vector<NamedFile>& files)
{
    bool kept = false;
    for (const NamedFile& f : files) {
        const char* stored = f.stored(device);
        // With "d.jed" found as "/p/d.jed", a device still holding "/p/d.jed" gets "d.jed" back.
        // If the user chose "/q/e.jed" instead, the texts differ and that choice stays.
        if (stored && f.found == stored) {
            f.put(device, f.given.c_str());
            kept = true;
        }
    }
    return kept;
}

} // namespace chainview
