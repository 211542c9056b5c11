/*
 * Holds the documents a generator works on, and for each kind finds the device a file was made for
 * and builds the bitstream model from it. MakeDocument picks the class by file extension; the
 * constructors hang a device item under the document's settings entry and run MatchDevice to fill
 * it. Showing a bitstream document goes through PrepareShow, which builds the model, and then
 * ContentText, which turns the model into text and tree items. The DeviceInfo objects come from
 * the owner window's database and are shared, so two lookups of the same device can be compared by
 * pointer.
 */
#include "programs/promwright/app/Documents.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "base/BCString.h"
#include "bitstream/XFPObjectFactory.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "fusedata/SvpData.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/formats/CBitstreamDevice.h"
#include "programs/promwright/formats/CFormat.h"
#include "programs/promwright/formats/CInputFileEnforcer.h"
#include "programs/promwright/generators/CGenerateBitstream.h"
#include "programs/promwright/generators/CGenerateFile.h"
#include "rules/CharFileUtil.h"

// Works without a generator, and then has no owner window either. The entry takes its label from
// m_path, so m_path has to be declared ahead of m_entry. AddDocument receives the pointer while
// the derived constructor has yet to run, so at that moment the object is still a plain CTextDoc.
CTextDoc::CTextDoc(CGenerateFile* generator, const char* path, bool input, bool attach)
    : CFGBase(generator ? generator->GetOwner() : nullptr), m_generator(generator), m_attached(attach),
      m_path(path ? path : ""), m_input(input), m_entry(std::make_unique<CSettings>(nullptr, m_path.c_str()))
{
    if (m_generator && m_attached)
        m_generator->AddDocument(this);
}

namespace promwright {
DocumentView::~DocumentView() = default;
}

namespace {

// A mark to compare, not a time to read: 12 s, 5 ns and 40 bytes give "12.5:40". The size catches
// a rewrite that leaves the time unchanged. A file that cannot be examined gives an empty text,
// the same value m_modified has before the first show.
std::string TimeStamp(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":"
        + std::to_string(st.st_size);
}

} // namespace

// Moves the document to another file and loads it anew. The view hears of the new path just when
// loading succeeded.
void CTextDoc::SetFileName(const std::string& path)
{
    m_path = path;
    if (m_entry)
        m_entry->SetLabel(path);
    ClearModel();
    const int loaded = LoadModel();
    // An empty mark makes the next PrepareShow read the new file without asking whether to reload
    // it.
    m_modified.clear();
    if (loaded >= 0 && m_view)
        m_view->PathChanged();
}

// Also true for an existing file that was not shown yet, because its mark is still empty, and for
// a shown file that has since been deleted.
bool CTextDoc::HasFileChanged() const
{
    return m_modified != TimeStamp(m_path);
}

// Decides whether the view must read again. The first show reads at once; later shows compare
// marks and ask before reloading. After a "no" the old mark stays, so the question comes back at
// the next show while the file differs.
CTextDoc::ShowAction CTextDoc::PrepareShow()
{
    const std::string now = TimeStamp(m_path);
    if (m_modified.empty()) {
        m_modified = now;
        return ShowAction::Read;
    }
    if (now == m_modified)
        return ShowAction::Keep;
    if (AskYesNo(("The file " + m_path + " has been modifed outside of this editor.  Do you want to reload it?").c_str())
        != 1)
        return ShowAction::Keep;
    m_modified = now;
    ClearModel();
    LoadModel();
    return ShowAction::Read;
}

bool CTextDoc::ReadText(std::string& text)
{
    // Binary mode keeps the line ends and each byte as they are in the file.
    std::ifstream in(m_path, std::ios::binary);
    if (!in) {
        promwright::WarnAndLog(("Failed to read file " + m_path + ".").c_str());
        return false;
    }
    promwright::StatusAndLog(("Reading file " + m_path + "......").c_str());
    {
        promwright::BusyCursor busy;
        std::ostringstream all;
        // For an empty file this insertion sets the fail bit of the string stream, but str() still
        // returns an empty text, so such a file reads as a success.
        all << in.rdbuf();
        text = all.str();
    }
    promwright::StatusAndLog(("File " + m_path + " read successfully\n").c_str());
    return true;
}

// Copies the file on disk, not the text in a view, and then makes the document stand for the copy.
// When it returns false, the path, label and mark are unchanged.
bool CTextDoc::SaveCopyAs(const std::string& path)
{
    // A file in use is refused in the door's words.
    if (const std::string refused = platform::AtomicFile::InUse(path); !refused.empty()) {
        promwright::WarnAndLog((refused + ".").c_str());
        return false;
    }
    platform::AtomicFile out;
    if (!out.Open(path) || !out.CopyFrom(m_path) || !out.Commit()) {
        promwright::WarnAndLog(("Failed to save file to location " + path + ".").c_str());
        return false;
    }
    // Changed after the commit alone, since CopyFrom needs the old path as its source.
    m_path = path;
    if (m_entry)
        m_entry->SetLabel(path);
    // Taking the mark of the new file keeps the document's own save from looking like a change
    // made outside.
    m_modified = TimeStamp(path);
    if (m_generator && m_owner)
        m_owner->SetLastKnownDirectoryOf(path);
    if (m_view)
        m_view->PathChanged();
    return true;
}

CTextDoc::~CTextDoc()
{
    // The view is told first, while the entry and its items still exist for it to let go of.
    if (m_view)
        m_view->DocumentDeleted();
    m_view = nullptr;
    // The device item was created under the entry, so this pointer is dropped together with the
    // entry's tree and not deleted on its own.
    m_deviceSetting = nullptr;
    m_entry.reset();
    if (m_generator && m_attached)
        m_generator->RemoveDocument(this);
}

// The answer for kinds that cannot tell their device: every name is accepted. The bitstream, JEDEC
// and ISC documents replace it with a real comparison.
bool CTextDoc::CheckDevice(const char*)
{
    return true;
}

// A kind without a bitstream model reports failure and leaves the model alone.
bool CTextDoc::BuildModel(XFPBitstreamModel&, const char*)
{
    return false;
}

CBitstreamDoc::CBitstreamDoc(CGenerateFile* generator, const char* path, bool input, const char* type,
                             const char* operation, bool attach)
    : CTextDoc(generator, path, input, attach), m_type(type), m_operation(operation)
{
    // An output document gets no device item here, since its file need not exist yet.
    if (!m_input)
        return;
    LoadModel();
    // The configuration kinds hear their device item, so that the package
    // item below it is filled for the device found.
    if (m_deviceSetting && (m_type == "BIT Document" || m_type == "RBT Document")) {
        m_deviceSetting->AddHandler(this);
        m_deviceSetting->NotifyHandlers();
    }
}

// Creates the device item and its package item, then matches the file unless the device item
// already has a device. An unreadable file skips the match and still returns 0, with an empty
// item. The item pointers are overwritten, so after a first load ClearModel has to run before this
// does.
int CBitstreamDoc::LoadModel()
{
    PromwrightMainWindow* w = GetOwner();
    if (!w)
        return -1;
    promwright::BusyCursor busy;
    m_deviceSetting = new CSettingDevice(this, m_path.c_str(), m_entry.get(), *w);
    m_packageSetting = new CSettingPackage(m_deviceSetting, *w);
    if (!m_deviceSetting->HasDevice() && IsFileReadable(m_path.c_str()) && MatchDevice() != 0) {
        delete m_deviceSetting; // and the package item under it
        m_deviceSetting = nullptr;
        m_packageSetting = nullptr;
        promwright::WarnAndLog("Failed to match any acceptable devices from the database.");
        return -1;
    }
    return 0;
}

void CBitstreamDoc::DropFrameItems()
{
    // Everything under the entry but the device item (with its package).
    std::vector<CSettings*> frames;
    // The items are gathered first and deleted afterwards, so the child list is not being walked
    // while its items are destroyed.
    for (CSettings* child : m_entry->GetChildren())
        if (child != m_deviceSetting)
            frames.push_back(child);
    for (CSettings* item : frames)
        delete item;
}

void CBitstreamDoc::ClearModel()
{
    m_model.Clear();
    m_model.ClearVerbatimComment();
    delete m_deviceSetting;
    // With this pointer null, DropFrameItems spares no child. It therefore relies on the deleted
    // device item having left the entry's list.
    m_deviceSetting = nullptr;
    m_packageSetting = nullptr;
    DropFrameItems();
}

// Refuses just on a null name or a proven mismatch. A name the database does not know, a header
// without a name and a header device that cannot be found all pass, because there is nothing to
// compare.
bool CBitstreamDoc::CheckDevice(const char* deviceName)
{
    // Every bitstream kind names its device in its header, not the PCM file
    // alone: a bitstream written under another device than its own would
    // configure the wrong part.
    if (!deviceName)
        return false;
    PromwrightMainWindow* w = GetOwner();
    if (!w)
        return true;
    const DeviceList& db = w->GetDeviceList();
    DeviceInfo* named = db.GetDeviceWithCodeName(deviceName);
    if (!named)
        named = db.GetDeviceWithPON(deviceName, false);
    if (!named)
        return true;
    BCString fileName;
    GetDeviceNameFromFile(fileName, m_path.c_str());
    const std::string own = fileName.c_str() ? fileName.c_str() : "";
    if (own.empty())
        return true;
    DeviceInfo* found = db.GetDeviceWithCodeName(own.c_str());
    if (!found)
        found = db.GetDeviceWithPON(own.c_str(), false);
    // The header may name the device as the database names it.
    if (!found && m_deviceSetting)
        found = m_deviceSetting->FromFile(m_path.c_str());
    if (!found || found == named)
        return true;
    promwright::ErrorAndLog(
        (std::string("The device ") + deviceName + " does not match the device of the file " + m_path + ".").c_str());
    return false;
}

// Builds m_model with the document's own operation, and clears it on failure so that PrepareShow
// sees size 0 and builds again next time.
bool CBitstreamDoc::LoadBitstream()
{
    if (BuildDefaultModel() != 0) {
        m_model.Clear();
        return false;
    }
    if (!m_input || !m_generator || m_generator->GetInputFile(0) != this)
        return true;
    // The bitstream output's format takes its settings from the first
    // input's model.
    if (auto* g = dynamic_cast<CGenerateBitstream*>(m_generator))
        if (g->GetDeviceHandler() && g->GetDeviceHandler()->GetFormat())
            g->GetDeviceHandler()->GetFormat()->SetInputModel(m_model);
    return true;
}

// Differs from the base method in that a show can be refused: the document needs a device, the
// device's family needs a usable template, and the model must build. The mark is taken at the
// start, so a write to the file during the build is noticed at the next show.
CTextDoc::ShowAction CBitstreamDoc::PrepareShow()
{
    const std::string now = TimeStamp(m_path);
    if (!m_modified.empty()) {
        if (now == m_modified)
            return ShowAction::Keep;
        if (AskYesNo(
                ("The file " + m_path + " has been modifed outside of this editor.  Do you want to reload it?").c_str())
            != 1)
            return ShowAction::Keep;
        ClearModel();
        if (LoadModel() < 0)
            return ShowAction::Refuse;
    }
    // Looked up after the reload, because ClearModel and LoadModel replace the device item and a
    // pointer fetched earlier would be stale.
    DeviceInfo* device = m_deviceSetting ? m_deviceSetting->GetDevice() : nullptr;
    if (!device) {
        promwright::WarnAndLog("Please select the device.");
        return ShowAction::Refuse;
    }
    FamilyList* family = device->GetFamilyObject();
    const std::string tpl = family && family->GetBitstreamModelTemplate() ? family->GetBitstreamModelTemplate() : "";
    if (tpl.empty() || tpl == "Unknown Template") {
        promwright::WarnAndLog(("The device family " + std::string(device->GetFamily() ? device->GetFamily() : "")
                                + " does not support a valid bitstream template.")
                                   .c_str());
        return ShowAction::Refuse;
    }
    // A model already built is reused. After a reload it is empty, since ClearModel emptied it,
    // and so it is built from the new file.
    if (m_model.GetSize() == 0 && !LoadBitstream())
        return ShowAction::Refuse;
    // Stored only once the content is built: a refused show tries again.
    m_modified = now;
    return ShowAction::Read;
}

// The file is merely tested for readability here; the text comes from m_model, which PrepareShow
// must have built before.
bool CBitstreamDoc::ContentText(std::string& text)
{
    if (!IsFileReadable(m_path.c_str())) {
        promwright::WarnAndLog(("Failed to read file " + m_path + ".").c_str());
        return false;
    }
    promwright::StatusAndLog(("Reading file " + m_path + "......").c_str());
    {
        promwright::BusyCursor busy;
        text = ShowContent();
    }
    promwright::StatusAndLog(("File " + m_path + " read successfully\n").c_str());
    return true;
}

std::string CBitstreamDoc::ShowContent()
{
    // Without this a second show would add the frame items again beside those of the first.
    DropFrameItems();
    return promwright::ShowModel(m_model, *m_entry, this, m_type == "BIT Document" || m_type == "RBT Document");
}

// Tries the header's whole name as a part name, then the part before the first dash as a code
// name: "AB12-7C" is looked up as "AB12". Failing both, it fills the item with choices. A return
// of 0 thus means a device or at least one choice, and PrepareShow asks the user to select when no
// device is set.
int CBitstreamDoc::MatchDevice()
{
    const DeviceList& db = GetOwner()->GetDeviceList();
    BCString fileName;
    GetDeviceNameFromFile(fileName, m_path.c_str());
    const std::string name = fileName.c_str() ? fileName.c_str() : "";
    if (!name.empty()) {
        if (DeviceInfo* d = db.GetDeviceWithPON(name.c_str(), false)) {
            m_deviceSetting->SetDevice(d, name.c_str());
            return 0;
        }
        const size_t dash = name.find('-');
        if (dash != std::string::npos)
            if (DeviceInfo* d = db.GetDeviceWithCodeName(name.substr(0, dash).c_str())) {
                m_deviceSetting->SetDevice(d, name.c_str());
                return 0;
            }
    }
    // Offer every device that has a bitstream template; the user picks.
    for (int f = 0; f < db.GetFamilyCount(); ++f) {
        FamilyList* family = db.GetFamily(f);
        const char* tpl = family->GetBitstreamModelTemplate();
        if (!tpl || !*tpl || family->IsHidden() || family->GetDeviceCount() == 0)
            continue;
        for (int i = 0; i < family->GetDeviceCount(); ++i)
            m_deviceSetting->AddKeyValue(family->GetName(), family->GetDevice(i)->GetCodeName(), false);
    }
    return m_deviceSetting->GetChoiceCount() > 0 ? 0 : -1;
}

// Takes the device from the text of the device item, so it fails while none is selected. The
// operation is compared in lower case, which is how "Read_Mask" from MakeDocument meets
// "read_mask" here.
bool CBitstreamDoc::BuildModel(XFPBitstreamModel& model, const char* operation)
{
    PromwrightMainWindow* w = GetOwner();
    if (!w || !m_deviceSetting)
        return false;
    DeviceInfo* device = w->GetDeviceList().GetDeviceWithCodeName(m_deviceSetting->GetText());
    if (!device)
        return false;
    promwright::StatusAndLog(("Processing file " + m_path + ".....").c_str());
    // An operation that matches none of the three keeps this -1 and ends in the error branch.
    int rc = -1;
    {
        promwright::BusyCursor busy;
        const std::string op = promwright::ToLower(operation ? operation : "");
        if (op == "program")
            rc = XFPObjectFactory::CreateConfigBitstreamModel(model, *device, w->GetLogFile(), m_path.c_str());
        else if (op == "read")
            rc = XFPObjectFactory::CreateReadBackBitstreamModel(model, *device, w->GetLogFile(), m_path.c_str());
        else if (op == "read_mask")
            rc = XFPObjectFactory::CreateReadBackMaskBitstreamModel(model, *device, w->GetLogFile(), m_path.c_str());
    }
    if (rc >= 0) {
        promwright::StatusAndLog(("File " + m_path + " processed successfully.\n").c_str());
        return true;
    }
    // A failed build may have filled part of the model; clearing it keeps such a part from being
    // shown or reused.
    model.Clear();
    const std::string text = "Error processing file " + m_path + ".\n"
                             + "Please make sure the device matches the bitstream file and/or the bitstream file is "
                               "valid.\n"
                             + "See the log file for more information.\n";
    ShowStatusMessage(text.c_str());
    ShowWarningMessage(text.c_str());
    return false;
}

int CBitstreamDoc::BuildDefaultModel()
{
    return BuildModel(m_model, m_operation.c_str()) ? 0 : -1;
}

// ---- JEDEC and ISC documents ----

namespace {

const char* const kNoCandidate =
    "Target device (fuse map number in the JEDEC file) could not be found in the database.\n\n"
    "If you are targeting a new device, make sure you have the latest version of Tarkon installed.\n"
    "You can download the latest version of Tarkon from the Brenvok web site.\n\n"
    "If you are targeting a mature device, make sure you have the mature device database installed.\n"
    "Please refer to the Installing and Uninstalling Databases help topic in the Tarkon System Help.\n\n";

// The file's fuse count, 0 for none; the text that says why there is none.
unsigned long FuseCountOf(const std::string& path, std::string& why)
{
    const unsigned long n = ues_edit_read_num(path.c_str());
    // A file memory could not hold is no invalid file.
    why = n == kQfNoMemory ? "Out of memory: JEDEC file " + path + " cannot be held."
                           : "Found invalid fuse map number in JEDEC file.";
    // The reader's failures come back as huge values: no fuse count.
    return n > 0xFFFFFFFFul ? 0 : n;
}

// The code name wins over the part name when both would match. A null name gives null.
DeviceInfo* ByNameOrPart(const DeviceList& db, const char* name)
{
    if (!name)
        return nullptr;
    if (DeviceInfo* d = db.GetDeviceWithCodeName(name))
        return d;
    return db.GetDeviceWithPON(name, false);
}

// Converts the document's file into fuse data for the device now in its item. A true return also
// proves that the owner and the device exist, and both BuildModel methods below rely on that when
// they use them without a test.
bool ReadFuseData(CTextDoc& doc, SvpData& data, bool isc)
{
    PromwrightMainWindow* w = doc.GetOwner();
    DeviceInfo* device = doc.GetDeviceSetting() ? doc.GetDeviceSetting()->GetDevice() : nullptr;
    if (!w || !device)
        return false;
    data.SetFilename(doc.GetName().c_str());
    // The three directories are kept in named strings so that the pointers handed to the converter
    // stay valid during the call.
    const std::string start = w->GetStartDirectory();
    const std::string work = w->GetWorkingDirectory();
    const std::string db = w->GetDatabaseDirectory();
    const int rc = isc ? ISC2SVFPlus(doc.GetName().c_str(), device, 1, &data, start.c_str(), work.c_str(), nullptr,
                                     db.c_str(), static_cast<BObjList*>(nullptr), nullptr, nullptr)
                       : JEDEC2SVFPlus(doc.GetName().c_str(), device, 1, &data, start.c_str(), work.c_str(), nullptr,
                                       db.c_str());
    return rc >= 0;
}

} // namespace

CJEDDoc::CJEDDoc(CGenerateFile* generator, const char* path, bool input, bool attach)
    : CTextDoc(generator, path, input, attach)
{
    PromwrightMainWindow* w = GetOwner();
    if (!w || !m_input)
        return;
    m_deviceSetting = new CSettingDevice(this, m_path.c_str(), m_entry.get(), *w);
    // The match runs even when the item already has a device, since it also checks the fuse count.
    // A failure removes the item, and with no item the document cannot build a model.
    if (IsFileReadable(m_path.c_str()) && MatchDevice() != 0) {
        delete m_deviceSetting;
        m_deviceSetting = nullptr;
    }
}

CJEDDoc::~CJEDDoc()
{
    // The fuse count the match gave the device of an encrypted file goes.
    PromwrightMainWindow* w = GetOwner();
    if (!w || m_encryptedDevice.empty())
        return;
    // A copy, because EncryptedFileDevice may shorten the name it is given. Looking up the same
    // name again leads to the device that MatchDevice changed, and as the database shares that
    // device, its values must be put back for other users.
    std::string name = m_encryptedDevice;
    if (DeviceInfo* d = promwright::EncryptedFileDevice(w->GetDeviceList(), name))
        d->RestoreDeviceBackupValue();
}

const std::string& CJEDDoc::GetDocumentType() const
{
    // The function's own static lets a reference be returned that outlives the document.
    static const std::string type = "JED Document";
    return type;
}

// Finds the device by the file's fuse count, helped by the name in the file. Without an exact hit,
// the count alone yields candidates: none is a failure, one is taken, and several become choices
// in the item. In that last case the result is 0 although no device is set.
int CJEDDoc::MatchDevice()
{
    const DeviceList& db = GetOwner()->GetDeviceList();
    std::string why;
    const unsigned long fuses = FuseCountOf(m_path, why);
    if (fuses == 0) {
        promwright::ErrorAndLog(why.c_str());
        return -1;
    }
    BCString fileName;
    GetDeviceNameFromFile(fileName, m_path.c_str());
    std::string name = fileName.c_str() ? fileName.c_str() : "";
    // An encrypted file's fuse count is its cipher's: the device it names
    // takes that count, in memory only, so that the match below finds it.
    if (GetEncrytedFromFile(m_path.c_str()) > 0) {
        // The name as the file gives it is saved for the destructor; name itself may come back
        // shortened, and the match below uses that shorter form.
        const std::string named = name;
        if (DeviceInfo* d = promwright::EncryptedFileDevice(db, name)) {
            m_encryptedDevice = named;
            d->SetFuseNumber(static_cast<uint32_t>(fuses));
            // The data length follows from the new count by whole division, for example 1000 fuses
            // over an address length of 100 give 10. The test guards against dividing by zero.
            if (d->GetAddressLength() != 0)
                d->SetDataLength(static_cast<uint32_t>(fuses / d->GetAddressLength()));
        }
    }
    DeviceInfo* found = db.GetDeviceWithFuseMapAndFullName(static_cast<uint32_t>(fuses), name.c_str());
    if (!found) {
        std::vector<std::string> names;
        db.GetDeviceCodeNameWithFuseMap(static_cast<uint32_t>(fuses), names);
        if (names.empty()) {
            promwright::WarnAndLog(kNoCandidate);
            return -1;
        }
        if (names.size() == 1) {
            if (db.GetDeviceCommZEVWithFuseMap(static_cast<uint32_t>(fuses))) {
                promwright::WarnAndLog("ZEV devices are not supported by PRW.");
                return -1;
            }
            found = db.GetDeviceWithFuseMapAndFullName(static_cast<uint32_t>(fuses), names[0].c_str());
            if (!found)
                found = db.GetDeviceWithCodeName(names[0].c_str());
        } else {
            // A candidate's text is cut at the first '<', so "AB12<x>" is offered as "AB12"; a
            // name without that sign is offered whole.
            for (const std::string& n : names)
                m_deviceSetting->AddChoice(n.substr(0, n.find('<')).c_str(), false);
        }
    }
    if (found) {
        // A device the command line named stays; the file's own device
        // fills an empty item.
        if (!m_deviceSetting->HasDevice())
            m_deviceSetting->SetDevice(found, found->GetCodeName());
        m_deviceSetting->GetDevice()->RestoreDeviceBackupValue();
    }
    return 0;
}

// Compares fuse counts, not names, so a different device with the same count passes. A name
// missing from the database passes as well. The document needs an owner window here, as the
// database and the exit code belong to it.
bool CJEDDoc::CheckDevice(const char* deviceName)
{
    if (!deviceName)
        return false;
    DeviceInfo* d = ByNameOrPart(GetOwner()->GetDeviceList(), deviceName);
    if (!d)
        return true;
    std::string why;
    const unsigned long fuses = FuseCountOf(m_path, why);
    if (fuses == 0) {
        promwright::ErrorAndLog(why.c_str());
        GetOwner()->SetExitCode(promwright::kExitInvalidFile);
        return false;
    }
    const unsigned long own = d->GetFuseNumber();
    // Two pairs are accepted besides equal counts: device 22lv10 with a file of 5892 fuses, and a
    // file of 4988064 with a device of 4982712. The second works in that direction alone; a file
    // of 4982712 for a device of 4988064 is refused.
    if (own == fuses || (promwright::ToLower(d->GetCodeName()) == "22lv10" && fuses == 5892)
        || (fuses == 4988064 && own == 4982712))
        return true;
    promwright::ErrorAndLog((std::string("Fuse count of the device ") + deviceName
                             + " does not match the fuse count of the file " + m_path + ".")
                                .c_str());
    return false;
}

// The operation is ignored: a JEDEC file yields a configuration model whatever was asked for.
bool CJEDDoc::BuildModel(XFPBitstreamModel& model, const char*)
{
    SvpData data;
    if (!ReadFuseData(*this, data, false))
        return false;
    PromwrightMainWindow* w = GetOwner();
    return XFPObjectFactory::CreateConfigBitstreamModel(model, *m_deviceSetting->GetDevice(), w->GetLogFile(), data)
           >= 0;
}

CISCDoc::CISCDoc(CGenerateFile* generator, const char* path, bool input, bool attach)
    : CTextDoc(generator, path, input, attach)
{
    PromwrightMainWindow* w = GetOwner();
    if (!w)
        return;
    // Made for output documents too, unlike in the JEDEC constructor. A device already in the item
    // skips the match altogether.
    m_deviceSetting = new CSettingDevice(this, m_path.c_str(), m_entry.get(), *w);
    if (!m_deviceSetting->HasDevice() && IsFileReadable(m_path.c_str()) && MatchDevice() != 0) {
        delete m_deviceSetting;
        m_deviceSetting = nullptr;
    }
}

const std::string& CISCDoc::GetDocumentType() const
{
    static const std::string type = "ISC Document";
    return type;
}

// Goes through the entity names in the order they are returned and takes the first one the
// database knows. No choices are offered, so 0 here does mean that a device is set.
int CISCDoc::MatchDevice()
{
    std::vector<std::string> names;
    if (ISCEntityNameReturn(m_path.c_str(), names, nullptr) < 0) {
        promwright::ErrorAndLog("Invalid ISC data file.");
        return -1;
    }
    const DeviceList& db = GetOwner()->GetDeviceList();
    for (const std::string& n : names)
        if (DeviceInfo* d = db.GetDeviceWithEntityNameDisregardUES(n.c_str())) {
            m_deviceSetting->SetDevice(d, d->GetCodeName());
            return 0;
        }
    promwright::WarnAndLog("Failed to match device based on entity names.");
    return -1;
}

bool CISCDoc::CheckDevice(const char* deviceName)
{
    if (!deviceName)
        return false;
    const DeviceList& db = GetOwner()->GetDeviceList();
    DeviceInfo* d = ByNameOrPart(db, deviceName);
    if (!d)
        return true;
    std::vector<std::string> names;
    if (ISCEntityNameReturn(m_path.c_str(), names, nullptr) < 0) {
        promwright::ErrorAndLog("Invalid ISC data file.");
        GetOwner()->SetExitCode(promwright::kExitInvalidFile);
        return false;
    }
    // One matching name is enough, so a file with several entities fits the device of each of
    // them.
    for (const std::string& n : names)
        if (db.GetDeviceWithEntityNameDisregardUES(n.c_str()) == d)
            return true;
    promwright::ErrorAndLog((std::string("The device ") + deviceName + " does not match the entity name(s) of the file "
                             + m_path + ".")
                                .c_str());
    return false;
}

// Unlike the JEDEC form, the operation decides which model is built. An unknown operation still
// has the file converted first and then returns false with the model untouched.
bool CISCDoc::BuildModel(XFPBitstreamModel& model, const char* operation)
{
    SvpData data;
    if (!ReadFuseData(*this, data, true))
        return false;
    PromwrightMainWindow* w = GetOwner();
    DeviceInfo& device = *m_deviceSetting->GetDevice();
    const std::string op = promwright::ToLower(operation ? operation : "");
    int rc = -1;
    if (op == "program")
        rc = XFPObjectFactory::CreateConfigBitstreamModel(model, device, w->GetLogFile(), data);
    else if (op == "read")
        rc = XFPObjectFactory::CreateReadBackBitstreamModel(model, device, w->GetLogFile(), data);
    else if (op == "read_mask")
        rc = XFPObjectFactory::CreateReadBackMaskBitstreamModel(model, device, w->GetLogFile(), data);
    return rc >= 0;
}

const std::string& CGenericDoc::GetDocumentType() const
{
    static const std::string type = "Generic Document";
    return type;
}

namespace promwright {

// Tries the whole name first and then the part before the last dash, without blanks around it:
// "AB-12 -7" is looked up as "AB-12". The name is rewritten just when the short form is found, so
// that the caller can go on matching with it.
DeviceInfo* EncryptedFileDevice(const DeviceList& db, std::string& name)
{
    if (DeviceInfo* d = ByNameOrPart(db, name.c_str()))
        return d;
    const std::size_t dash = name.rfind('-');
    if (dash == std::string::npos)
        return nullptr;
    const std::string head = name.substr(0, dash);
    const std::size_t first = head.find_first_not_of(" \t");
    // A head of blanks alone holds no name, and stopping here keeps npos out of the substring
    // arithmetic below.
    if (first == std::string::npos)
        return nullptr;
    const std::string trimmed = head.substr(first, head.find_last_not_of(" \t") - first + 1);
    DeviceInfo* d = db.GetDeviceWithCodeName(trimmed.c_str());
    if (d)
        name = trimmed;
    return d;
}

// Writes one text line per frame after the comment and, alongside, builds tree items that know the
// line and column of each component. The new items are not kept here: they belong to the tree
// under entry, and the caller must remove those of an earlier show first.
std::string ShowModel(XFPBitstreamModel& model, CSettings& entry, CTextDoc* document, bool namedEndsGroup)
{
    std::string text = model.GetComment();
    text += '\n';
    int line = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    CSettings* group = nullptr;
    for (const auto& frame : model.GetFrameModel()) {
        CSettings* frameItem = nullptr;
        if (frame->GetFrameIndex() < 0) {
            frameItem = new CSettingLabel(&entry, "Frame", frame->GetFrameName(), -1, -1, nullptr);
            // When this is set, numbered frames after a named one open a new "Fuse Data Frames"
            // group; otherwise the first group collects all of them, wherever named frames stand
            // between.
            if (namedEndsGroup)
                group = nullptr;
        } else {
            // The group is created on first need, so a model without numbered frames shows no
            // empty group.
            if (!group)
                group = new CSettingLabel(&entry, "Fuse Data Frames", "", -1, -1, nullptr);
            frameItem = new CSettingLabel(group, "Frame", std::to_string(frame->GetFrameIndex()).c_str(), -1, -1,
                                          nullptr);
        }
        int column = 0;
        for (const auto& component : frame->GetComponentModel()) {
            const char* hex = component->GetDataAsASCIIHex();
            // A component without hex data still gets an item but adds nothing to the line, so the
            // next component starts at the same column.
            const std::string value = hex ? hex : "";
            new CSettingLabel(frameItem, component->GetComponentName(), value.c_str(), line, column, document);
            text += value;
            // Columns count characters: after a component "FF00" at column 0, the next one starts
            // at column 4.
            column += static_cast<int>(value.size());
        }
        text += '\n';
        ++line;
    }
    return text;
}

// Returns null for a path without an extension, so callers must test the result. An extension that
// is not listed gives a generic document instead.
std::unique_ptr<CTextDoc> MakeDocument(CGenerateFile* generator, const std::string& path, bool input, bool attach)
{
    const std::string ext = LowerFileExtension(path);
    if (ext.empty())
        return nullptr;
    struct Kind {
        const char* ext;
        const char* type;
        const char* operation;
    };
    if (ext == ".jed")
        return std::make_unique<CJEDDoc>(generator, path.c_str(), input, attach);
    if (ext == ".isc")
        return std::make_unique<CISCDoc>(generator, path.c_str(), input, attach);
    // The type texts are more than labels: the CBitstreamDoc constructor and ShowContent compare
    // them with "BIT Document" and "RBT Document", so a change of wording must be made in both
    // places too.
    static const Kind kinds[] = {
        {".rbt", "RBT Document", "Program"},   {".bit", "BIT Document", "Program"},
        {".rbk", "RBK Document", "Read"},      {".rbka", "RBKA Document", "Read"},
        {".msk", "MSK Document", "Read_Mask"}, {".mska", "MSKA Document", "Read_Mask"},
        {".pcm", "PCM Document", "Program"},
    };
    for (const Kind& k : kinds)
        if (ext == k.ext)
            return std::make_unique<CBitstreamDoc>(generator, path.c_str(), input, k.type, k.operation, attach);
    return std::make_unique<CGenericDoc>(generator, path.c_str(), input, attach);
}

} // namespace promwright
