/*
 * Moves a device's TAG memory between data files, the hex editor and fuse data. FileBytes turns a
 * file into editor bytes, Sized cuts or pads them to the memory, and PutField turns editor bytes
 * back into a fuse field, undoing the order TagFieldBytes gave them. A Read sets the size, the
 * marks and the fuse data that later steps use; an Import replaces shown bytes but brings no fuse
 * data, so a write into a JEDEC file needs a Read first. The device is looked up from the choice
 * box whenever it is needed.
 */
#include "programs/tarkon/dialogs/registers/TagMemoryModel.h"

#include <cstdlib>

#include "base/BByteBuffer.h"
#include "base/BCString.h"
#include "base/TextFormat.h"
#include "dataconv/hex/HexReaders.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/ConvUtil.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/Package.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/dialogs/registers/EbrImage.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/FamilyRules.h"

namespace dialogs {

namespace {

// One E field row is 16 bytes. PutField also counts with a literal 16 and 15, so those have to
// change together with this value.
constexpr int kJuvoRowBits = 128;
// FileBytes looks the field up by this name and PutField deletes and adds it by the same one, so
// what is written can be found again.
constexpr const char* kJuvoField = "EFuseArray_TDI";
constexpr const char* kArchField = "ArchArray_TDI";

// A device without a family is treated like the families outside Juvo2; the null test has to stand
// before the family is looked at.
bool Juvo2(const DeviceInfo& device) { return device.GetFamily() && IsJuvo2Family(device.GetFamily()); }

// The value of a memory byte that no file supplied. PutField fills missing bytes with the same two
// values, so a padded and a short editor give the same field.
std::uint8_t Padding(const DeviceInfo& device) { return Juvo2(device) ? 0x00 : 0xFF; }

// A device name as the list shows it, without the interface it was listed for.
std::string ListedName(const std::string& text)
{
    std::string name = Trimmed(text);
    for (const char* suffix : {"<ZEV>", "<JTAG>"}) {
        const std::string s = suffix;
        // The name must be longer than the suffix, so a text that is nothing but "<JTAG>" stays
        // whole instead of becoming empty. "AB<JTAG>" gives "AB", which is how both entries
        // OnBrowse lists for a DUAL device lead to one record.
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
            return Trimmed(name.substr(0, name.size() - s.size()));
    }
    return name;
}

void JedecError(tarkon::ShellContext& context, const std::string& path)
{
    DisplayMessageBox(context, base::FormatText("File %s\r\n%s\r\n", path.c_str(), "Error Reading JEDEC File."));
}

void NotValidStart(tarkon::ShellContext& context, const std::string& text)
{
    DisplayMessageBox(context, base::FormatText("%s is not a valid TAG Memory starting address.\r\n", text.c_str()));
}

} // namespace

std::vector<std::uint8_t> TagFieldBytes(SVFDataField& field)
{
    std::vector<std::uint8_t> bytes;
    // The field's rows are numbered from 1, unlike the bytes within a row.
    for (int r = 1; r <= field.GetRowCount(); ++r) {
        BByteBuffer* row = field.GetRow(r);
        // The test comes before the decrement takes effect, so an unsigned index can run down to 0
        // and stop. A 16-byte row is read from byte 15 to byte 0, and a null row counts as size 0
        // and adds nothing.
        for (unsigned i = row ? row->GetTotalSize() : 0; i-- > 0;)
            bytes.push_back(ReversedByte(row->ReadData(static_cast<int>(i))));
    }
    return bytes;
}

CTagMemoryModel::CTagMemoryModel(tarkon::ShellContext& context, widgets::HexEditModel& editor)
    : m_context(context), m_editor(editor)
{
}

// Defined here because the header merely declares SvpData, and destroying the unique_ptr needs the
// complete type.
CTagMemoryModel::~CTagMemoryModel() = default;

// Follows the text in the choice box at the time of the call, so two calls can give different
// records when the user chooses in between. The result can be null, and the callers test for it.
DeviceInfo* CTagMemoryModel::SelectedDevice() const
{
    return FindDevice(m_context.g_pDeviceList.get(), ListedName(device.text));
}

// The size in bits, taken from the device record alone: E length times E rows for Juvo2, the
// architecture length for the others. It does not touch m_nTagSize, which OnRead and OnImport set
// from it.
int CTagMemoryModel::TagSizeOf(const DeviceInfo& d) const
{
    if (Juvo2(d))
        return static_cast<int>(d.GetELength() * d.GetERow());
    return static_cast<int>(d.GetARCHLength());
}

void CTagMemoryModel::OnInitDialog()
{
    startShown = false;
    m_strCurrentFile = "noname";
    m_editor.SetOptions(true, true, true, true);
    // Sixteen bytes a line is also one 128-bit Juvo2 row, so each editor line shows one row of the
    // E field.
    m_editor.SetBytesPerRow(16);
    buttons.readEnabled = buttons.writeEnabled = buttons.importEnabled = buttons.saveAsEnabled = false;
    buttons.defaultShown = false;
    buttons.writeCaption = "&Write";
    // A name handed in by the opener becomes the single entry of the list, which OnRead below
    // needs to find the device.
    if (!m_strDeviceName.empty()) {
        device.Reset();
        device.Add(m_strDeviceName);
        device.Select(0);
    }
    // For the operation engine there is no file to browse or read. Program is enabled even without
    // a data file, since the contents can come from Import.
    if (m_nMode == 2) {
        buttons.readShown = buttons.browseShown = false;
        buttons.writeCaption = "Program";
        buttons.writeEnabled = true;
        buttons.closeCaption = "Cancel";
        buttons.importShown = buttons.importEnabled = buttons.saveAsShown = buttons.saveAsEnabled = true;
    }
    // This has to come after the device is selected, because OnRead looks it up and returns
    // without data when there is none.
    if (!m_strDataFile.empty()) {
        buttons.readEnabled = buttons.writeEnabled = buttons.importEnabled = buttons.saveAsEnabled = true;
        OnRead();
    }
}

void CTagMemoryModel::OnBrowse(const std::string& chosen)
{
    const std::string path = Trimmed(chosen);
    if (path.empty())
        return;
    // Forgetting the old output file sends the next Write to the newly chosen data file, as OnOK
    // falls back to it. This happens even when the new path is then refused.
    m_strOutputFile.clear();
    caption = path;
    if (!PathHasAny(path, {".JED", ".jed"})) {
        Box(m_context, "Data file is not supported.");
        return;
    }
    if (const char* fault = ChosenFileFault(path)) {
        Box(m_context, fault);
        return;
    }
    m_strDataFile = path;
    // The fuse data of the last Read belong to the file it read: a Write into
    // this one would carry the other file's fuses.
    m_pFuseData.reset();
    // The previous record gets its lengths back before another is resized; otherwise m_pResized
    // would be overwritten and the first record would keep the lengths of a file no longer open.
    if (m_pResized) {
        m_pResized->RestoreDeviceBackupValue();
        m_pResized = nullptr;
    }
    device.Reset();
    const DeviceList* db = m_context.g_pDeviceList.get();
    const unsigned long fuses = ues_edit_read_num(path.c_str());
    // An enciphered file names its device, and that record takes on the file's fuse count until
    // the next Browse or OnDestroy.
    if (db && GetJEDEC_Encrypted(path.c_str())) {
        BCString name;
        GetDeviceNameFromFile(name, path.c_str());
        m_strDeviceName = Trimmed(name.c_str());
        // The name is tried as a code name, then as a part number, and last as a code name without
        // the text from its last dash on, so "X-Y-7" is tried as "X-Y".
        DeviceInfo* found = nullptr;
        if (!m_strDeviceName.empty()) {
            found = db->GetDeviceWithCodeName(m_strDeviceName.c_str());
            if (!found)
                found = db->GetDeviceWithPON(m_strDeviceName.c_str(), false);
            const std::size_t dash = m_strDeviceName.rfind('-');
            if (!found && dash != std::string::npos)
                found = db->GetDeviceWithCodeName(Trimmed(m_strDeviceName.substr(0, dash)).c_str());
        }
        if (found) {
            m_pResized = found;
            found->SetFuseNumber(static_cast<std::uint32_t>(fuses));
            // The test avoids a division by zero; the data length then stays as it is. With 1024
            // fuses over 16 addresses it becomes 64.
            if (found->GetAddressLength() != 0)
                found->SetDataLength(static_cast<std::uint32_t>(fuses / found->GetAddressLength()));
        }
    }
    // The list comes from the fuse count, not from the name in the file, and the lookup runs after
    // the resize, so it works on the record with its new count.
    std::vector<std::string> names;
    if (db)
        db->GetDeviceWithFuseMap(static_cast<std::uint32_t>(fuses), names);
    if (names.empty()) {
        Box(m_context, "Invalid Data file or Device does not have TAG Memory.");
        return;
    }
    for (const std::string& n : names) {
        const DeviceInfo* d = FindDevice(db, n);
        const char* comm = d ? d->GetComm() : nullptr;
        // The null test comes first because a std::string cannot be built from a null pointer. A
        // DUAL device is listed once for each interface.
        if (comm && std::string(comm) == "DUAL") {
            device.Add(n + "<ZEV>");
            device.Add(n + "<JTAG>");
        } else {
            device.Add(n);
        }
    }
    // The first device is chosen at once, but nothing is read yet: the editor keeps its contents
    // until OnRead.
    device.Select(0);
    buttons.readEnabled = buttons.importEnabled = buttons.writeEnabled = buttons.saveAsEnabled = true;
}

// The extension chooses the reader. m_nTagSize must already hold the device's size, since the read
// limit and the padding come from it. The bytes can be shorter or longer than the memory, so both
// callers pass them to Sized afterwards.
bool CTagMemoryModel::FileBytes(const std::string& path, DeviceInfo& d, bool import, std::vector<std::uint8_t>& bytes,
                                std::unique_ptr<SvpData>* fuseData)
{
    bytes.clear();
    // One byte more than the memory holds, so that a read stopped at this count is still too long
    // for Sized, which then asks about cutting. A memory of 2048 bits gives 257.
    const std::size_t wanted = static_cast<std::size_t>(m_nTagSize) / 8 + 1;
    if (PathHasAny(path, {".jed", ".JED"})) {
        auto data = std::make_unique<SvpData>();
        if (JEDEC2SVFPlus(path.c_str(), &d, 1, data.get(), m_context.g_strStartDir.c_str(),
                          m_context.g_strWorkingDir.c_str(), "", m_context.g_strDatabaseDir.c_str()) < 0) {
            JedecError(m_context, path);
            return false;
        }
        SVFDataField* field = data->GetDataField(Juvo2(d) ? kJuvoField : kArchField);
        // An import into a Juvo2 device needs the field in the file. A Read, or a device of
        // another family, goes on with a memory of padding instead.
        if (!field && import && Juvo2(d)) {
            JedecError(m_context, path);
            return false;
        }
        if (!field) {
            bytes.assign((static_cast<std::size_t>(m_nTagSize) + 7) / 8, Padding(d));
        } else {
            bytes = TagFieldBytes(*field);
            const unsigned note = import && Juvo2(d) ? static_cast<unsigned>(GetJEDEC_TAGDATA_NOTE(path.c_str())) : 0;
            if (note > 0) {
                // The imported file's TAG data start at that row.
                unsigned row = (note + static_cast<unsigned>(m_nTagSize) - d.GetFuseNumber()) / kJuvoRowBits;
                if (row > 0)
                    --row;
                // The skip is held to the bytes there are, so a row past the data leaves an empty
                // result instead of erasing beyond the end.
                const std::size_t skip = std::min<std::size_t>(bytes.size(), std::size_t{row} * (kJuvoRowBits / 8));
                bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(skip));
            }
        }
        // Handed over once the bytes are complete. OnImport passes null, and the parsed fuse data
        // are dropped here, so an import leaves those of the last Read alone.
        if (fuseData)
            *fuseData = std::move(data);
        return true;
    }
    if (IsITELAndMOTFile(path.c_str()) >= 0) {
        std::uint64_t lowest = 0;
        if (HexFileImage(path.c_str(), bytes, &lowest, wanted) != kHexOk) {
            DisplayMessageBox(m_context, base::FormatText("\r\nFailed to read file %s.\r\n", path.c_str()));
            return false;
        }
        return true;
    }
    if (PathHasAny(path, {".txt", ".TXT", ".mem", ".MEM"})) {
        std::vector<std::uint8_t> text;
        if (!ReadFileBytes(path, text)) {
            DisplayMessageBox(m_context, base::FormatText("\r\nFailed to read file %s.\r\n", path.c_str()));
            return false;
        }
        // There is no failure to test for here: a text file that can be read gives some bytes
        // whatever characters it holds.
        bytes = ReadMemoryText(std::string(text.begin(), text.end()), wanted);
        return true;
    }
    // The file's bytes are taken as they stand, from its first byte on.
    if (PathHasAny(path, {".bit", ".BIT"})) {
        if (!ReadFileBytes(path, bytes, wanted)) {
            DisplayMessageBox(m_context, base::FormatText("\r\nFailed to read file %s.\r\n", path.c_str()));
            return false;
        }
        return true;
    }
    DisplayMessageBox(m_context, base::FormatText("\r\nFile %s is not supported.\r\n", path.c_str()));
    return false;
}

// With a limit of 128, 130 bytes bring the question and are cut, 100 bytes gain 28 bytes of
// padding, and 128 pass as they are. On No the bytes keep their length and the caller stops.
bool CTagMemoryModel::Sized(std::vector<std::uint8_t>& bytes, std::size_t limit, std::uint8_t padding)
{
    if (bytes.size() > limit) {
        if (!Ask(m_context, "WARNING: The data file has more data than the device's TAG memory size.\r\nThe data will "
                            "be truncated, continue?\r\n"))
            return false;
        bytes.resize(limit);
    }
    bytes.resize(limit, padding);
    return true;
}

void CTagMemoryModel::OnRead()
{
    // Marks and size are cleared before the device is looked up, so a Read that stops early does
    // not leave the marks of the file before.
    startShown = false;
    m_editor.SetMarkPosition(0);
    m_editor.SetEditLimit(0);
    m_nTagSize = 0;
    DeviceInfo* d = SelectedDevice();
    if (!d)
        return;
    m_nEndConfig = 0;
    m_nTagStart = 0;
    if (Juvo2(*d)) {
        m_nTagSize = TagSizeOf(*d);
        // The TAG memory is the last m_nTagSize fuses of the device, so base is its first fuse.
        // With 10000 fuses and a size of 2048 it is 7952.
        const unsigned base = d->GetFuseNumber() - static_cast<unsigned>(m_nTagSize);
        m_nEbrNote = GetJEDEC_EBRDATA_NOTE(m_strDataFile.c_str());
        const unsigned end = static_cast<unsigned>(GetJEDEC_ENDDATA_NOTE(m_strDataFile.c_str()));
        // A note at or below base lies outside the memory and sets no limit. With base 7952, a
        // note of 8080 gives (8080 - 7952) / 8 = 16 bytes.
        if (end > 0 && end > base) {
            m_nEndConfig = static_cast<int>((end - base) / 8);
            m_editor.SetEditLimit(m_nEndConfig);
        }
        const unsigned tag = static_cast<unsigned>(GetJEDEC_TAGDATA_NOTE(m_strDataFile.c_str()));
        if (tag > 0) {
            m_nTagStart = static_cast<int>((tag - base) / 8);
            m_editor.SetMarkPosition(m_nTagStart);
        }
        startShown = true;
        // The start is shown as eight hexadecimal digits, the form OnApply reads back: byte 32
        // shows as "00000020".
        startText = base::FormatText("%.8X", static_cast<unsigned>(m_nTagStart));
    } else {
        m_nTagSize = TagSizeOf(*d);
    }
    if (m_nTagSize < 1) {
        Box(m_context, "Invalid Data file or Device does not have TAG Memory field.");
        return;
    }
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<SvpData> data;
    if (!FileBytes(m_strDataFile, *d, false, bytes, &data))
        return;
    // A No here leaves the editor, the fuse data and m_strCurrentFile as they were, because all
    // three are set after this point.
    if (!Sized(bytes, static_cast<std::size_t>(m_nTagSize) / 8, Padding(*d)))
        return;
    // A JEDEC file is what fills data; after any other kind the fuse data held so far stay.
    if (data)
        m_pFuseData = std::move(data);
    m_strCurrentFile = m_strDataFile;
    m_editor.SetData(bytes.data(), static_cast<int>(bytes.size()), 0);
}

void CTagMemoryModel::OnImport(const std::string& chosen)
{
    const std::string path = Trimmed(chosen);
    if (path.empty())
        return;
    DeviceInfo* d = SelectedDevice();
    if (!d)
        return;
    const int size = TagSizeOf(*d);
    if (size < 1) {
        Box(m_context, "Invalid Data file or Device does not have TAG Memory field.");
        return;
    }
    const int kept = m_nTagSize;
    // FileBytes reads m_nTagSize, so it holds the device's size just for that call and is put back
    // before the result is tested. A failed import therefore changes nothing.
    m_nTagSize = size;
    std::vector<std::uint8_t> bytes;
    const bool read = FileBytes(path, *d, true, bytes, nullptr);
    m_nTagSize = kept;
    if (!read)
        return;
    const std::size_t whole = static_cast<std::size_t>(size) / 8;
    // The import goes in at the TAG start and may use the room from there to the end: 256 bytes
    // with a start of 32 leave 224. A start beyond the memory is held to its end, leaving no room.
    const std::size_t start = m_nTagStart > 0 ? std::min(whole, static_cast<std::size_t>(m_nTagStart)) : 0;
    if (!Sized(bytes, whole - start, Padding(*d)))
        return;
    std::vector<std::uint8_t> shown = m_editor.Data();
    // Without a start the import replaces the whole contents. Otherwise the bytes before the start
    // are kept, and an editor that is too short is padded up to it.
    if (start == 0) {
        shown = bytes;
    } else {
        shown.resize(std::max(shown.size(), start + bytes.size()), Padding(*d));
        std::copy(bytes.begin(), bytes.end(), shown.begin() + static_cast<std::ptrdiff_t>(start));
    }
    // The marks are noted before SetData and set again after it, so the import does not depend on
    // what new data do to them.
    const int mark = m_editor.MarkPosition(), limit = m_editor.EditLimit();
    m_editor.SetData(shown.data(), static_cast<int>(shown.size()), 0);
    m_editor.SetMarkPosition(mark);
    m_editor.SetEditLimit(limit);
    // The size is kept from here on, so that EditorBytes has its limit even when no Read came
    // before.
    m_nTagSize = size;
}

// All checks come before any state changes, so a refused address leaves the old start in place.
void CTagMemoryModel::OnApply(const std::string& text)
{
    if (!m_editor.IsRowAddress(text)) {
        NotValidStart(m_context, text);
        return;
    }
    if (!SelectedDevice())
        return;
    const auto start = static_cast<int>(std::strtoul(text.c_str(), nullptr, 16));
    // The start may equal the end of the configuration but not lie below it: with an end of 16,
    // "00000010" is accepted and "00000000" refused.
    if (m_nEndConfig > 0 && start < m_nEndConfig) {
        NotValidStart(m_context, text);
        return;
    }
    m_nTagStart = start;
    startText = text;
    m_editor.SetMarkPosition(start);
    m_editor.EnsureVisible(start);
}

void CTagMemoryModel::PutField(SvpData& data, const DeviceInfo& d, const std::vector<std::uint8_t>& bytes) const
{
    const bool juvo = Juvo2(d);
    // The old field is deleted first, so the new one takes its place instead of standing beside
    // it.
    data.DeleteDataField(juvo ? kJuvoField : kArchField);
    SVFDataField* field = data.AddDataField();
    field->SetFieldName(juvo ? kJuvoField : kArchField);
    if (juvo) {
        const int rows = static_cast<int>(d.GetELength() * d.GetERow()) / kJuvoRowBits;
        for (int k = 0; k < rows; ++k) {
            BByteBuffer* row = field->AddRow(kJuvoRowBits);
            // TagFieldBytes reads a row from its last byte to its first, so the bytes go in
            // backwards: row 1 receives editor bytes 31 down to 16.
            for (int i = 15; i >= 0; --i) {
                const std::size_t at = static_cast<std::size_t>(16 * k + i);
                row->WriteData(ReversedByte(at < bytes.size() ? bytes[at] : 0x00));
            }
        }
    } else {
        const int width = static_cast<int>(d.GetARCHLength());
        // Rounded up, so a width that is no multiple of 8 still gets its last, partly used byte.
        const int count = (width + 7) / 8;
        BByteBuffer* row = field->AddRow(width);
        for (int i = count - 1; i >= 0; --i) {
            const std::size_t at = static_cast<std::size_t>(i);
            row->WriteData(ReversedByte(at < bytes.size() ? bytes[at] : 0xFF));
        }
    }
}

bool CTagMemoryModel::EditorBytes(std::vector<std::uint8_t>& bytes)
{
    const std::vector<std::uint8_t>& shown = m_editor.Data();
    if (shown.empty())
        return false;
    const std::size_t limit = static_cast<std::size_t>(m_nTagSize) / 8;
    if (shown.size() > limit &&
        !Ask(m_context, base::FormatText("WARNING: The editor has more data than the device's TAG memory size of %d "
                                         "bytes.\r\nThe data will be truncated, continue?\r\n",
                                         static_cast<int>(limit))))
        return false;
    // The cut is made on a copy, so the editor still shows everything. An editor shorter than the
    // memory passes as it is, and PutField fills the rest.
    bytes.assign(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(std::min(limit, shown.size())));
    return true;
}

bool CTagMemoryModel::OnOK()
{
    std::vector<std::uint8_t> bytes;
    if (!EditorBytes(bytes))
        return false;
    DeviceInfo* d = SelectedDevice();
    if (!d) {
        Box(m_context, "Invalid Device.");
        return false;
    }
    if (m_nMode == 2) {
        if (!Ask(m_context, "Overwrite the TAG Memory?\r\n"))
            return false;
        // New fuse data holding just this field replace those of any Read; true then closes the
        // dialog, and the field is left in m_pFuseData.
        m_pFuseData = std::make_unique<SvpData>();
        PutField(*m_pFuseData, *d, bytes);
        return true;
    }
    if (m_strOutputFile.empty())
        m_strOutputFile = m_strDataFile;
    // Checked even when the output goes elsewhere, since Write takes the header and the end note
    // from the data file.
    if (const char* fault = SourceFileFault(m_strDataFile)) {
        Box(m_context, fault);
        return false;
    }
    Write(m_strOutputFile, bytes, *d);
    // The dialog stays open after a write, whether it succeeded or not.
    return false;
}

bool CTagMemoryModel::Write(const std::string& target, const std::vector<std::uint8_t>& bytes, DeviceInfo& d)
{
    int rc = 0;
    if (PathHasAny(target, {".jed", ".JED"})) {
        // Without a Read there is no fuse data to carry the field: nothing
        // would be written.
        if (!m_pFuseData) {
            Box(m_context, "Please read the data file before writing it.");
            return false;
        }
        // Asked before PutField, so a No leaves the fuse data of the last Read unchanged.
        if (!MayOverwrite(m_context, target))
            return false;
        const bool juvo = Juvo2(d);
        PutField(*m_pFuseData, d, bytes);
        std::string comment;
        // The header comment is read before the target is written, as both can be the same file.
        // The end note below has to be read early for the same reason.
        ParseJEDECHeader(comment, m_strDataFile.c_str(), false);
        if (!comment.empty())
            m_pFuseData->SetComment(comment.c_str());
        const std::string header = base::FormatText("Brenvok Tarkon(R) System Version %s", tarkon::kProgramVersion);
        unsigned long ebr = 0, tag = 0, end = 0;
        if (juvo) {
            const unsigned long size = d.GetELength() * d.GetERow();
            ebr = static_cast<unsigned long>(m_nEbrNote);
            // Turns the start back into a fuse number, the reverse of OnRead: 10000 fuses, a start
            // of 32 bytes and a size of 2048 give 10000 + 256 - 2048 = 8208.
            tag = d.GetFuseNumber() + static_cast<unsigned long>(m_nTagStart) * 8 - size;
            end = static_cast<unsigned long>(GetJEDEC_ENDDATA_NOTE(m_strDataFile.c_str()));
        }
        rc = SVFPlus2EFIELD(target.c_str(), &d, 1, m_pFuseData.get(), m_context.g_strStartDir.c_str(),
                            m_context.g_strWorkingDir.c_str(), FirstPackage(&d, true).c_str(),
                            m_context.g_strDatabaseDir.c_str(), header.c_str(), ebr, tag, end);
    } else if (PathHasAny(target, {".txt", ".TXT", ".mem", ".MEM"})) {
        if (!MayOverwrite(m_context, target))
            return false;
        // A text that cannot be written borrows an error code, so it ends in the same message as a
        // failed JEDEC write.
        rc = WriteFileBytes(target, MemoryText(bytes, 16, true)) ? 0 : kIscBadData;
    } else {
        m_strOutputFile.clear();
        DisplayMessageBox(m_context, base::FormatText("%s\r\n%s\r\n", target.c_str(), "Data file is invalid."));
        return false;
    }
    if (rc == 0)
        Box(m_context, "Write to file successful.");
    else if (rc == kIscEncrypted)
        DisplayMessageBox(m_context, base::FormatText("The file: %s is encrypted.\r\n%s\r\n", target.c_str(),
                                                      "Cannot write to file."));
    else
        DisplayMessageBox(m_context, base::FormatText("%s rcode = %d\r\n", "Cannot write to file.", rc));
    return rc == 0;
}

void CTagMemoryModel::OnSaveAs(const std::string& chosen)
{
    const std::string path = Trimmed(chosen);
    if (path.empty())
        return;
    // For the operation engine just the text forms are allowed; SaveAsFilter offers the same
    // kinds.
    const bool allowed = m_nMode == 2 ? PathHasAny(path, {".txt", ".TXT", ".mem", ".MEM"})
                                      : PathHasAny(path, {".jed", ".JED", ".txt", ".TXT", ".mem", ".MEM"});
    if (!allowed) {
        if (m_nMode != 2)
            m_strOutputFile.clear();
        DisplayMessageBox(m_context, base::FormatText("%s\r\n%s\r\n", path.c_str(), "Data file is invalid."));
        return;
    }
    std::vector<std::uint8_t> bytes;
    if (!EditorBytes(bytes))
        return;
    DeviceInfo* d = SelectedDevice();
    if (!d) {
        Box(m_context, "Invalid Device.");
        return;
    }
    if (m_nMode != 2) {
        // Remembered so that a later Write goes to the same file. When programming, the output
        // file stays as it was and no data file is checked.
        m_strOutputFile = path;
        if (const char* fault = SourceFileFault(m_strDataFile)) {
            Box(m_context, fault);
            return;
        }
    }
    Write(path, bytes, *d);
}

std::string CTagMemoryModel::SaveAsFilter() const
{
    return m_nMode == 2 ? "Data File (*.txt *.mem)" : "Data File (*.jed *.txt *.mem)";
}

void CTagMemoryModel::OnDestroy()
{
    // The device chosen now need not be the one Browse resized, so both records are restored;
    // clearing the pointer keeps a second call from restoring the resized one again.
    if (DeviceInfo* d = SelectedDevice())
        d->RestoreDeviceBackupValue();
    if (m_pResized)
        m_pResized->RestoreDeviceBackupValue();
    m_pResized = nullptr;
}

} // namespace dialogs
