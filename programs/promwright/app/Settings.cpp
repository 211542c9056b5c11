/*
 * Implements the tree of settings items, where each item holds a text value, its choices and the
 * handlers to tell of a change, and is deleted by its parent. A user's pick runs from ShowChoices
 * through the popup to SetValue, whose UpdateText tells the handlers; derived items override steps
 * of that path. The device item resolves names to database entries, and the package item listens
 * to it and refills its own list. Sector items are linked in a chain over which a large bitstream
 * spreads, and the sectors it covers share its first sector as their occupant.
 */
#include "programs/promwright/app/Settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/BCString.h"
#include "base/TextFormat.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/EncryptionKeys.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/generators/CGenerateFile.h"

// The parent's destructor deletes its children, so an item with a parent has to be created with
// new and not owned elsewhere.
CSettings::CSettings(CSettings* parent, const char* label) : m_parent(parent), m_label(label ? label : "")
{
    if (m_parent)
        m_parent->m_children.push_back(this);
}

CSettings* CSettings::Make(CSettings* parent, const char* label, std::initializer_list<const char*> choices,
                           const char* value)
{
    auto* item = new CSettings(parent, label);
    for (const char* c : choices)
        item->AddChoice(c);
    item->SetValue(value);
    return item;
}

CSettings::~CSettings()
{
    // The derived part of this item is already gone here, so a child's destructor may use its
    // parent as a plain CSettings and no more.
    while (!m_children.empty())
        delete m_children.back(); // each child takes itself out of the list
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

// Text other than the three words goes through atoi: "33 MHz" gives 33, and text without a leading
// number gives 0, the same as "OFF".
int CSettings::GetIntValue() const
{
    if (m_value == "ON")
        return 1;
    if (m_value == "OFF")
        return 0;
    if (m_value == "Default")
        return -1;
    return std::atoi(m_value.c_str());
}

// Null becomes the empty text. The handlers are told even when the value stays the same;
// ShowChoices does its own comparison first.
void CSettings::SetValue(const char* value)
{
    m_value = value ? value : "";
    UpdateText();
}

void CSettings::UpdateText()
{
    NotifyHandlers();
}

// Returns -1 alike for no window, nothing to offer, a cancelled popup and an index out of range,
// so a result of 0 or more can go straight to GetChoice.
int CSettings::PopupChoices()
{
    PromwrightMainWindow* w = PromwrightMainWindow::Instance();
    if (!w || (m_choices.empty() && m_hash.empty()))
        return -1;
    const int pick = w->Ui().PopupPick(m_choices, m_hash);
    return pick >= 0 && pick < GetChoiceCount() ? pick : -1;
}

int CSettings::ShowChoices()
{
    const int pick = PopupChoices();
    // Cleared before the early returns, so that the flag speaks of this call alone. Picking the
    // present value again leaves it false and tells no handler.
    m_changedByUser = false;
    if (pick < 0 || !m_appliesChoice)
        return pick;
    // A copy, because GetChoice points into the choice lists and those may be rebuilt while
    // SetValue runs.
    const std::string picked = GetChoice(pick);
    if (picked == m_value)
        return pick;
    m_changedByUser = true;
    SetValue(picked.c_str());
    return pick;
}

void CSettings::AddHandler(CFGBase* handler)
{
    if (handler)
        m_handlers.push_back(handler);
}

void CSettings::NotifyHandlers()
{
    // A handler may delete items or register others while it is told.
    const std::vector<CFGBase*> handlers = m_handlers;
    // A handler registered during this round is first told at the next change; those in the copy
    // must stay alive until the loop ends.
    for (CFGBase* h : handlers)
        h->OnSettingChanged(this);
}

void CSettings::AddChoice(const char* value, bool unique)
{
    if (!value)
        return;
    if (unique && std::find(m_choices.begin(), m_choices.end(), value) != m_choices.end())
        return;
    m_choices.push_back(value);
}

// Keys keep the order of their first use, which fixes the flat indexes of GetChoice. With unique
// set, values are compared by their ToLower form and the first spelling stays, whereas AddChoice
// compares exactly.
void CSettings::AddKeyValue(const char* key, const char* value, bool unique)
{
    if (!key || !value)
        return;
    auto it = std::find_if(m_hash.begin(), m_hash.end(), [&](const auto& e) { return e.first == key; });
    if (it == m_hash.end()) {
        m_hash.push_back({key, {}});
        // The push_back may have moved the storage, so the iterator is taken anew.
        it = m_hash.end() - 1;
    }
    const std::string lower = promwright::ToLower(value);
    if (unique && std::any_of(it->second.begin(), it->second.end(),
                              [&](const std::string& v) { return promwright::ToLower(v) == lower; }))
        return;
    it->second.push_back(value);
}

void CSettings::RemoveKeyValue(const char* key, const char* value)
{
    for (auto& [k, values] : m_hash)
        if (k == key) {
            auto v = std::find(values.begin(), values.end(), value);
            if (v != values.end())
                values.erase(v);
        }
}

int CSettings::GetKeyValueCount(const char* key) const
{
    for (const auto& [k, values] : m_hash)
        if (k == key)
            return static_cast<int>(values.size());
    return 0;
}

// The key itself stays: HasKey remains true, and values added later appear at the group's old
// place.
void CSettings::ClearKey(const char* key)
{
    for (auto& [k, values] : m_hash)
        if (k == key)
            values.clear();
}

bool CSettings::HasKey(const char* key) const
{
    return std::any_of(m_hash.begin(), m_hash.end(), [&](const auto& e) { return e.first == key; });
}

void CSettings::ClearChoices()
{
    m_choices.clear();
    m_hash.clear();
}

int CSettings::GetChoiceCount() const
{
    // Plain choices hide the groups here, in GetChoice and in the popup alike; the three must
    // agree or a picked index would name another value.
    if (!m_choices.empty())
        return static_cast<int>(m_choices.size());
    int n = 0;
    for (const auto& e : m_hash)
        n += static_cast<int>(e.second.size());
    return n;
}

const char* CSettings::GetChoice(int index) const
{
    if (index < 0)
        return nullptr;
    if (!m_choices.empty())
        return index < static_cast<int>(m_choices.size()) ? m_choices[index].c_str() : nullptr;
    for (const auto& e : m_hash) {
        if (index < static_cast<int>(e.second.size()))
            return e.second[index].c_str();
        // With groups of 2 and 3 values, index 3 passes the first group as 3 - 2 = 1 and yields
        // the second value of the second group.
        index -= static_cast<int>(e.second.size());
    }
    return nullptr;
}

CSettings* CSettings::FindChild(CSettings* parent, const char* kind)
{
    if (!parent)
        return nullptr;
    for (CSettings* c : parent->m_children)
        if (c->m_kind == kind)
            return c;
    return nullptr;
}

CSettings* CSettings::FindChildByLabel(const char* label) const
{
    for (CSettings* c : m_children)
        if (c->m_label == label)
            return c;
    return nullptr;
}

// ---- device item ----

namespace {

bool EndsWithEs(const std::string& name)
{
    return name.size() >= 3 && promwright::ToLower(name.substr(name.size() - 3)) == "_es";
}

std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

} // namespace

CSettingDevice::CSettingDevice(CTextDoc* document, const char* path, CSettings* parent, PromwrightMainWindow& window)
    : CSettings(parent, "Device"), m_devices(&window.GetDeviceList()), m_document(document), m_path(path ? path : "")
{
    SetKind("SettingDevice");
    m_value = "??????";
    DeviceInfo* device = nullptr;
    // The options are checked first because FromCommandLine warns when it finds no device, which
    // would be wrong for a run that named none.
    if (window.IsCommandLineMode() && (window.HasCommandLineOption("-dev") || window.HasCommandLineOption("-device")))
        device = FromCommandLine(window);
    if (!device)
        device = FromFile(path);
    // No handler can have registered yet; the package item therefore fills itself from the device
    // in its own constructor.
    if (device)
        SetDevice(device, device->GetCodeName());
}

DeviceInfo* CSettingDevice::FromCommandLine(PromwrightMainWindow& window)
{
    std::string name;
    window.GetCommandLineValue(name, "-device", "-dev");
    if (EndsWithEs(name))
        name.resize(name.size() - 3);
    // Tries the four look-ups from code name to the PON forms, and the first hit wins. An empty
    // name finds nothing without asking the database.
    auto search = [&](const std::string& n) -> DeviceInfo* {
        if (n.empty())
            return nullptr;
        if (DeviceInfo* d = m_devices->GetDeviceWithCodeName(n.c_str()))
            return d;
        if (DeviceInfo* d = m_devices->GetDeviceWithName(n.c_str()))
            return d;
        if (DeviceInfo* d = m_devices->GetDeviceWithPON(n.c_str(), false))
            return d;
        return m_devices->GetDeviceWithPON(n.c_str(), true);
    };
    DeviceInfo* d = search(name);
    const size_t dash = name.rfind('-');
    // The whole name goes through all look-ups before it is shortened, and only one part is cut:
    // "abc-5-x" is tried again as "abc-5". A dash at the very start is left alone, as nothing
    // would remain.
    if (!d && dash != std::string::npos && dash > 0)
        d = search(name.substr(0, dash));
    if (!d)
        promwright::WarnAndLog("Device name from command line is invalid.  Defaulting to the device name in the data file.");
    return d;
}

DeviceInfo* CSettingDevice::FromFile(const char* path)
{
    BCString fileName;
    GetDeviceNameFromFile(fileName, path);
    // A std::string must not be built from a null pointer, so a missing name becomes the empty
    // one.
    std::string name = fileName.c_str() ? fileName.c_str() : "";
    if (name.empty())
        return nullptr;
    if (DeviceInfo* d = m_devices->GetDeviceWithCodeName(name.c_str()))
        return d;
    // Files name the device as the database names it, which need not be
    // its code name.
    if (DeviceInfo* d = m_devices->GetDeviceWithName(name.c_str()))
        return d;
    // A name with this ending is settled here, found or not; the PON look-ups below do not see it.
    if (EndsWithEs(name))
        return m_devices->GetDeviceWithCodeName(name.substr(0, name.size() - 3).c_str());
    if (DeviceInfo* d = m_devices->GetDeviceWithPON(name.c_str(), false))
        return d;
    const size_t dash = name.rfind('-');
    if (dash == std::string::npos)
        return nullptr;
    // Blanks before the dash would spoil the look-up, so "abc -5" is cut to "abc".
    const std::string cut = Trim(name.substr(0, dash));
    if (DeviceInfo* d = m_devices->GetDeviceWithPON(cut.c_str(), false))
        return d;
    return m_devices->GetDeviceWithCodeName(cut.c_str());
}

void CSettingDevice::ApplyFilesCdrPart()
{
    const FamilyList* family = m_device ? m_device->GetFamilyObject() : nullptr;
    if (!family || !family->IsCDRFixed())
        return;
    // Start from the database's values, so that an earlier file's part goes.
    m_device->RestoreDeviceBackupValue();
    BCString fileName;
    GetDeviceNameFromFile(fileName, m_path.c_str());
    if (fileName.c_str() && *fileName.c_str())
        m_device->ChangeDeviceCDRValue(fileName.c_str());
}

// The file's part goes in before the handlers are told, so that they read the device with it
// applied.
void CSettingDevice::UpdateText()
{
    ApplyFilesCdrPart();
    CSettings::UpdateText();
}

// Without a device the given name is kept as the value; with neither, the old value stays.
// m_device has to be set before UpdateText, which changes that very device.
void CSettingDevice::SetDevice(DeviceInfo* device, const char* name)
{
    m_device = device;
    if (device)
        m_value = device->GetCodeName();
    else if (name)
        m_value = name;
    UpdateText();
}

int CSettingDevice::ShowChoices()
{
    const int pick = CSettings::ShowChoices();
    if (!m_changedByUser)
        return pick;
    // The base call has changed only the text, so the device is looked up again from it before the
    // generator is asked to accept this item.
    m_device = m_devices->GetDeviceWithCodeName(m_value.c_str());
    CGenerateFile* generator = m_document ? m_document->GetGenerator() : nullptr;
    // For an input file the device must be found, be accepted and leave the files valid, tested in
    // that order. On failure the item becomes unknown instead of returning to the former device,
    // and the handlers are told a second time.
    if (m_document && m_document->IsInputFile() && generator
        && !(m_device && generator->AcceptDevice(this) && generator->ValidateFiles())) {
        m_device = nullptr;
        m_value = "??????";
        UpdateText();
    } else {
        // The handlers have already been told of this pick, so just the file's part is applied
        // here.
        ApplyFilesCdrPart();
    }
    return pick;
}

// ---- label item ----

CSettingLabel::CSettingLabel(CSettings* parent, const char* label, const char* value, int line, int column,
                             CTextDoc* document)
    : CSettings(parent, label), m_line(line), m_column(column), m_document(document)
{
    SetKind("SettingLabel");
    m_value = value ? value : "";
    AddChoice(m_value.c_str());
}

// Opens no popup: picking the label selects its text in the document's view. A negative line or
// column marks a label without a position and gives -1.
int CSettingLabel::ShowChoices()
{
    if (!m_document || m_line < 0 || m_column < 0)
        return -1;
    if (promwright::DocumentView* view = m_document->GetView())
        view->ShowAndSelect(m_value, m_line, m_column);
    return 0;
}

// ---- sector item ----

namespace {

std::string SectorLabel(int i)
{
    // The sector number fills the address byte above the low 16 bits: sector 10 gives "0x0A0000",
    // which is 10 * 65536.
    return base::FormatText("0x%.2X0000", static_cast<unsigned>(i) & 0xFFu);
}

long long FileSize(const std::string& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // A file whose size cannot be read counts as 0 bytes, so PlaceBitstream gives it a single
    // sector.
    return ec ? 0 : static_cast<long long>(size);
}

const char* const kInsertBitstream = "Insert Bitstream";
const char* const kInsertJump = "Insert JUMP Command";

} // namespace

CSettingSector::CSettingSector(CGenerateFile* generator, CSettings* parent, const char* label, int sectorCount)
    : CSettings(parent, label), m_generator(generator), m_sectorCount(sectorCount)
{
    Reset();
}

int CSettingSector::ShowChoices()
{
    // Uses the popup directly, since the picked text is a command to interpret here and not yet
    // the value to store.
    const int pick = PopupChoices();
    m_changedByUser = false;
    if (pick < 0)
        return pick;
    m_value = GetChoice(pick);
    if (IsAddressText(m_value))
        SetJump();
    else if (m_value == "Clear") {
        // Clearing goes through the first sector, so picking "Clear" on a continuation removes the
        // whole file. A jump has no occupant and is reset alone.
        if (m_occupant)
            m_occupant->ClearSector();
        else
            Reset();
    } else
        PlaceBitstream();
    UpdateText();
    return pick;
}

// Empties the sector and rebuilds its menu: a jump to each sector but its own, then the input
// files. With 4 sectors, the one labelled 0x010000 offers 0x000000, 0x020000 and 0x030000. Without
// input files, "..." stands in their place, and PlaceBitstream answers it with a hint.
void CSettingSector::Reset()
{
    ClearChoices();
    for (int i = 0; i < m_sectorCount; ++i)
        if (SectorLabel(i) != GetLabel())
            AddKeyValue(kInsertJump, SectorLabel(i).c_str());
    if (m_generator && m_generator->GetInputFileCount() > 0)
        FillBitstreamChoices();
    else
        AddKeyValue(kInsertBitstream, "...");
    m_value.clear();
    m_shown.clear();
}

void CSettingSector::ShowFileAs(const std::string& file)
{
    if (!IsStart())
        return;
    m_shown = file;
    // The walk ends where the occupant differs, so sectors of another file keep their text.
    // m_value still holds the file's path, as only the shown text changes.
    for (CSettingSector* s = m_continuation; s && s->m_occupant == this; s = s->m_continuation)
        s->m_shown = file + " (cont'd)";
    UpdateText();
}

std::string CSettingSector::GetDisplayText() const
{
    return m_shown.empty() ? CSettings::GetDisplayText() : GetLabel() + ": " + m_shown;
}

void CSettingSector::FillBitstreamChoices()
{
    if (!m_generator || m_generator->GetInputFileCount() == 0)
        return;
    RemoveKeyValue(kInsertBitstream, "...");
    std::vector<std::string> names;
    m_generator->GetInputFileNames(names);
    for (const std::string& n : names)
        AddKeyValue(kInsertBitstream, n.c_str());
}

void CSettingSector::ResetBitstreamChoices()
{
    ClearKey(kInsertBitstream);
    AddKeyValue(kInsertBitstream, "...");
}

void CSettingSector::OnlyClear()
{
    ClearChoices();
    AddChoice("Clear");
}

// Takes one sector of 65536 bytes and hands the rest down the chain. A file of 150000 bytes leaves
// 84464, then 18928, then less than nothing, and so fills three sectors; exactly 65536 bytes fit
// in one. A size override of 1 or more counts whole sectors and replaces the file's size.
bool CSettingSector::PlaceBitstream()
{
    if (m_value == "...") {
        promwright::WarnAndLog("Add bitstream by selecting 'Input Data File'.\n");
        m_value.clear();
        return false;
    }
    long long size = m_sizeOverride >= 1 ? static_cast<long long>(m_sizeOverride) * 65536 : FileSize(m_value);
    const std::string name = m_value;
    m_shown.clear();
    // This tells the handlers before the sector has its occupant; ShowChoices tells them once more
    // when the placing is done.
    SetValue(name.c_str());
    size -= 65536;
    m_occupant = this;
    OnlyClear();
    if (size < 1)
        return true;
    if (!m_next) {
        promwright::WarnAndLog("File exceeds PROM size.\n");
        ClearSector();
        return false;
    }
    // Linked before the call, because a failure further down clears the file by following these
    // links from its first sector.
    m_continuation = m_next;
    return m_next->ContinueBitstream(name + " (cont'd)", size, this);
}

// Each step takes one sector and passes on the rest. If a sector is occupied or the chain ends too
// early, the first sector is cleared and with it all that was placed so far; false travels back to
// PlaceBitstream.
bool CSettingSector::ContinueBitstream(const std::string& text, long long remaining, CSettingSector* start)
{
    if (m_occupant) {
        promwright::WarnAndLog(("Sector " + GetLabel() + " is already occupied.\n").c_str());
        start->ClearSector();
        return false;
    }
    m_occupant = start;
    m_value = text;
    m_shown.clear();
    remaining -= 65536;
    OnlyClear();
    if (remaining <= 0)
        return true;
    if (!m_next) {
        promwright::WarnAndLog("File exceeds PROM size.\n");
        start->ClearSector();
        return false;
    }
    m_continuation = m_next;
    return m_next->ContinueBitstream(text, remaining, start);
}

void CSettingSector::SetJump()
{
    m_shown.clear();
    OnlyClear();
    // The picked address stays readable behind the prefix, as in "JUMP: 0x020000"; GetJumpAddress
    // relies on this exact form.
    m_value = "JUMP: " + m_value;
}

void CSettingSector::ClearSector()
{
    // Goes on to the next sector while m_occupant is still set, since the comparison needs it. A
    // next sector held by another file differs and is left alone, which matters when a placement
    // failed because of it.
    if (m_continuation && m_continuation->m_occupant == m_occupant && m_occupant)
        m_continuation->ClearSector();
    m_continuation = nullptr;
    m_occupant = nullptr;
    Reset();
}

// Skips the 8 characters of "JUMP: 0x" and reads the rest as hexadecimal: "JUMP: 0x020000" gives
// 131072. The result 0 stands for no jump as well as for a jump to the first sector, so the value
// itself has to tell them apart.
unsigned CSettingSector::GetJumpAddress() const
{
    if (m_value.rfind("JUMP: 0x", 0) != 0)
        return 0;
    return static_cast<unsigned>(std::strtoul(m_value.c_str() + 8, nullptr, 16));
}

unsigned CSettingSector::GetAddress() const
{
    const std::string& l = GetLabel();
    if (l.size() < 3)
        return 0;
    // The label is the address: after its "0x", "0x030000" reads as 196608.
    return static_cast<unsigned>(std::strtoul(l.c_str() + 2, nullptr, 16));
}

// ---- package item ----

CSettingPackage::CSettingPackage(CSettingDevice* device, PromwrightMainWindow& window)
    : CSettings(device, "Package"), m_deviceItem(device), m_devices(&window.GetDeviceList())
{
    SetKind("SettingPackage");
    m_value = "??????";
    // As a child of the device item, this one is deleted in that item's destructor, so the
    // registration needs no undoing there.
    device->AddHandler(this);
    Fill(device->GetDevice());
    if (window.IsCommandLineMode()) {
        std::string name;
        if (window.HasCommandLineOption("-dev") || window.HasCommandLineOption("-device"))
            window.GetCommandLineValue(name, "-device", "-dev");
        // The text of the device option may itself be a PON; it then becomes the package as typed.
        // Otherwise the first choice of the device is taken.
        if (!name.empty() && window.GetDeviceList().GetDeviceWithPON(name.c_str(), false)) {
            m_value = name;
            return;
        }
    }
    if (GetChoice(0))
        m_value = GetChoice(0);
}

void CSettingPackage::Fill(DeviceInfo* d)
{
    ClearChoices();
    if (!d || !d->GetDevicePackage())
        return;
    PackageList* packages = d->GetDevicePackage();
    for (int i = 0; i < packages->GetPackageCount(); ++i)
        if (Package* p = packages->GetPackage(i))
            AddChoice(p->GetPON());
}

void CSettingPackage::OnSettingChanged(CSettings* item)
{
    if (item != m_deviceItem)
        return;
    // By the value: a device picked in the popup is told before the item
    // has looked it up.
    m_value = "??????";
    Fill(m_devices->GetDeviceWithCodeName(m_deviceItem->GetValue().c_str()));
    if (GetChoice(0))
        m_value = GetChoice(0);
    // Passes the change on to this item's own handlers, after list and value agree again.
    UpdateText();
}

const char* CSettingPackage::GetPackageType() const
{
    DeviceInfo* d = m_deviceItem->GetDevice();
    if (!d || !d->GetDevicePackage())
        return nullptr;
    PackageList* packages = d->GetDevicePackage();
    for (int i = 0; i < packages->GetPackageCount(); ++i) {
        Package* p = packages->GetPackage(i);
        // The value may be a PON or its alias, as the command line can set it freely. Both are
        // checked for null first, because a std::string must not be compared with a null pointer.
        if (p && ((p->GetPON() && m_value == p->GetPON()) || (p->GetAliasPON() && m_value == p->GetAliasPON())))
            return p->GetType();
    }
    return nullptr;
}

// ---- encryption items ----

CSettingEncryptionKey::CSettingEncryptionKey(CSettings* parent)
    : CSettings(parent, "Encryption Key"), m_key(promwright::DefaultEncryptionKey(PromwrightMainWindow::Instance()))
{
    SetKind("SettingEncryptionKey");
    // The value shown is a mask; the key itself lives in m_key and m_hex.
    m_value = promwright::MaskedKey();
    AddChoice("Edit Encryption Key");
    // Without this the base ShowChoices would store the menu text "Edit Encryption Key" as the
    // value.
    SetAppliesChoice(false);
}

int CSettingEncryptionKey::ShowChoices()
{
    const int pick = CSettings::ShowChoices();
    PromwrightMainWindow* w = PromwrightMainWindow::Instance();
    if (pick < 0 || !w)
        return pick;
    // The dialog works on copies, so a cancelled edit leaves the stored key and its form as they
    // were.
    std::string key = m_key;
    bool hex = m_hex;
    if (w->Ui().EditEncryptionKey(key, hex, m_partName))
        SetKeyText(key, hex);
    return pick;
}

// Text and form are stored together, since GetKey needs both to make the bytes. The mask may read
// as before, yet the handlers are told, as the key behind it can be new.
void CSettingEncryptionKey::SetKeyText(const std::string& text, bool hexForm)
{
    m_key = text;
    m_hex = hexForm;
    m_value = promwright::MaskedKey();
    UpdateText();
}

std::vector<unsigned char> CSettingEncryptionKey::GetKey() const
{
    // The key file saved from the dialog holds the same bytes.
    return promwright::KeyBytes(m_key, m_hex);
}

CSettingDunor2Encryption::CSettingDunor2Encryption(CSettings* parent, const char* label)
    : CSettings(parent, label)
{
    AddChoice("ON");
    AddChoice("OFF");
    m_value = "OFF";
}

// The key item exists only while the value is "ON". A second "ON" keeps the key entered; any other
// value deletes the item with its key, and a later "ON" starts again from the default key. The
// handlers are told last, when value and key item agree.
void CSettingDunor2Encryption::SetValue(const char* value)
{
    m_value = value ? value : "";
    if (m_value == "ON") {
        if (!m_keyItem) {
            m_keyItem = new CSettingEncryptionKey(this);
            // The name may have been set while there was no key item, so it is handed over now.
            m_keyItem->SetPartName(m_partName);
        }
    } else if (m_keyItem) {
        delete m_keyItem;
        m_keyItem = nullptr;
    }
    UpdateText();
}

void CSettingDunor2Encryption::SetPartName(const std::string& name)
{
    m_partName = name;
    if (m_keyItem)
        m_keyItem->SetPartName(name);
}

// An empty result means that encryption is off or that the key yields no bytes.
std::vector<unsigned char> CSettingDunor2Encryption::GetKey() const
{
    return m_keyItem ? m_keyItem->GetKey() : std::vector<unsigned char>();
}

// Ignored without a key item, so the value has to be set to "ON" before the key.
void CSettingDunor2Encryption::SetKey(const std::string& text, bool hexForm)
{
    if (m_keyItem)
        m_keyItem->SetKeyText(text, hexForm);
}

CSettingOperation::CSettingOperation(CSettings* parent, const std::vector<std::string>& operations)
    : CSettings(parent, "Operation")
{
    SetKind("SettingOperation");
    m_value = "??????";
    for (const std::string& op : operations)
        AddChoice(op.c_str());
    if (!operations.empty())
        m_value = operations.front();
}
