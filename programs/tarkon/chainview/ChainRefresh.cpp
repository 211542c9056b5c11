/*
 * Brings the chain view into line with an XcfProject and prepares the view for a run on the cable.
 * RefreshView clears the rows, lets ApplyProjectRules adjust the project's pins, modes and
 * operations, and then has FillRows build the grid and the tree from the adjusted project, so the
 * rules must run before the filling. The rules also copy the project's options into the view's
 * members and collect cable settings, which are offered to the cable run gate once the row batch
 * has ended. BeginRun resolves the data files for a run, and EndRun puts the former names back and
 * gives up the gate.
 */
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Blanks.h"
#include "cable/CableLink.h"
#include "base/JtagLengths.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"
#include "rules/CharFileUtil.h"
#include "base/BCString.h"
#include "base/BString.h"

namespace chainview {

namespace {

constexpr const char* kCableSection = "Port and Cable Setting";


// Null for any state other than 0 and 1. Callers use that to leave the level setting unwritten
// when the pin has no definite state.
const char* LevelText(int state) { return state == 0 ? "LOW" : state == 1 ? "HIGH" : nullptr; }

bool IsSpiFlashMode(const std::string& mode)
{
    return mode == "SPI Flash Programming" || mode == "SSPI Flash Programming" || mode == "SPI2 Flash Programming" ||
           mode == "SSPI2 Flash Programming";
}

bool IsFlashAccessMode(const std::string& mode)
{
    return IsSpiFlashMode(mode) || mode == "Dual Boot SPI Flash Programming" || mode == "Parallel Flash Programming";
}

// Whether a family operation fits the device's access mode; restricted is
// the override's shorter table.
bool FitsAccessMode(const std::string& mode, const std::string& op, bool restricted)
{
    if (mode == "X-EE")
        return Has(op, "XEE");
    if (mode == "SRAM")
        return Has(op, "SRAM");
    if (mode == "X-SRAM")
        return Has(op, "XSRAM");
    if (mode == "CPU")
        return Has(op, "PCM");
    // The three security modes share out the operations by the words in their names: the plain
    // mode refuses the words that belong to the other two. "Security Read Status Register" fits
    // all three.
    if (mode == "SECURITY")
        return Has(op, "Security") && !HasAny(op, {"Key", "Feature", "Option", "Manufacturing", "Hashing"});
    if (mode == "SECKEYS")
        return HasAny(op, {"Key", "Feature", "Manufacturing", "Hashing"}) || op == "Security Read Status Register";
    if (mode == "SECPRODUCT")
        return Has(op, "Option") || op == "Security Read Status Register" || op == "Security Erase Feature Row";
    // For an override the modes below are not checked, so under "FLASH" an operation passes here
    // whether or not its name mentions FLASH.
    if (restricted)
        return true;
    if (mode == "FLASH")
        return Has(op, "FLASH") && !Has(op, "XFLASH");
    if (mode == "XFLASH")
        return Has(op, "XFLASH");
    if (mode == "ATDI")
        return Has(op, "ATDI");
    if (mode == "Slave SPI Interface Programming")
        return Has(op, "Slave");
    if (mode == "I2C Interface Programming")
        return Has(op, "I2C");
    if (IsSpiFlashMode(mode))
        return HasAny(op, {"SPI Flash", "SPI MRAM"});
    // A mode that none of the tests knows, an empty one included, accepts every operation.
    return true;
}

int IsChecksumOrCrc(const char* op) { return IsCalculateChecksumInst(op) || IsCalculateDataCRCInst(op); }

// The first family operation that fits the access mode and that accept takes.
const char* FirstFitting(const FamilyList& family, const std::string& mode, bool restricted,
                         int (*accept)(const char*), int group = 0)
{
    // The family's own order decides when several operations fit. The accept function may return
    // different nonzero kinds: group 0 takes any of them, another group only its own number. Null
    // means that nothing fitted, and callers then leave the device's operation alone.
    for (int i = 0; i < family.GetOperationCount(); ++i) {
        const char* op = family.GetOperation(i);
        if (!op || !FitsAccessMode(mode, op, restricted))
            continue;
        const int kind = accept(op);
        if (kind && (group == 0 || kind == group))
            return op;
    }
    return nullptr;
}

// Ties the override name stored in the project to the test that finds the matching operation in a
// device's family.
struct OverrideRule {
    const char* name;
    int (*accept)(const char*);
};

// Names are compared exactly with the project's text. A name that is not in this table finds no
// rule, and then only the JTAG-NOP devices are changed.
const OverrideRule kOverrides[] = {
    {"Erase,Program,Verify", IsProgramInst},
    {"Erase,Program,Verify,Secure", IsProgramSecureInst},
    {"Verify Only", IsVerifyOnlyInst},
    {"Erase Only", IsEraseOnlyInst},
    {"Refresh", IsRefreshInst},
    {"Bypass", IsBypassInst},
    {"Calculate Checksum", IsChecksumOrCrc},
    {"Display USERCODE", IsDisplayUSERCODEInst},
    {"Read and Save JEDEC", IsReadandSaveInst},
    {"Display ID", IsDisplayIDInst},
    {"Verify ID", IsVerifyIDInst},
    {"Verify USERCODE", IsVerifyUSERCODEInst},
};

void SetShortBypass(XcfDevBypass* bypass, const char* family)
{
    // The length and the value must agree: two bits with "00" for this family, one bit with "0"
    // for the others.
    const bool wide = IsZelmoPlusFamily(family) != 0;
    std::string value = wide ? "00" : "0";
    bypass->SetBypassLen(wide ? 2 : 1);
    bypass->SetBypassVal(value.data());
}

void SetInstruction(XcfDevBypass* bypass, std::string bits) { bypass->SetInstr(bits.data()); }

} // namespace

std::string UsercodeForm(const std::string& stored, int mode)
{
    if (mode == kUsercodeAscii) {
        std::string out;
        // The first two characters are skipped as the "0x" prefix, so "0x4142" gives "AB". A text
        // of two characters or fewer gives an empty result.
        const std::string digits = stored.size() > 2 ? stored.substr(2) : "";
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            const int hi = _CharToHex(digits[i]);
            // An odd digit at the end is taken as the high half of a byte: "0x414" is read as 0x41
            // and 0x40, giving "A@". Codes outside 0x20 to 0x7E are shown as a dot.
            const int lo = i + 1 < digits.size() ? _CharToHex(digits[i + 1]) : 0;
            const int c = hi * 16 + lo;
            out.push_back(c < 0x20 || c >= 0x7F || c == '.' ? '.' : static_cast<char>(c));
        }
        return out;
    }
    if (mode == kUsercodeDecimal) {
        // Only the last eight characters count, which also cuts off the prefix of a full-length
        // value: "0x000000FF" leaves "000000FF" and gives "255".
        const std::string last = stored.size() > 8 ? stored.substr(stored.size() - 8) : stored;
        unsigned long value = 0;
        for (char c : last)
            value = (value << 4) | static_cast<unsigned long>(HexAnsi2Hex(c));
        return std::to_string(value & 0xFFFFFFFFUL);
    }
    return stored;
}

// Null covers three cases alike: no database, no name, and a family that the database does not
// hold. Callers skip the device on null.
const FamilyList* CMyListView::Family(const char* name) const
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    return db && name ? db->GetFamily(name) : nullptr;
}

// Two is also the limit of the filling code, which places its marker row and shifts its tree
// numbers for a second chain only.
bool CMyListView::ChainCountTaken(const XcfProject& project) { return project.GetChainCount() <= 2; }

// Both refusals below come after the rows were cleared, so a refused project leaves an empty grid.
// The cable type has to be read before the rules run because they branch on it.
void CMyListView::RefreshView(std::string /*xcfFile*/, XcfProject* project)
{
    const std::string cable = tarkon::ReadSetting(m_context, kCableSection, "Cable");
    m_strCableType = cable.empty() ? "BRENVOK" : cable;
    // The whole refresh reaches the window as one reset.
    const ChainRows::Batch batch(m_rows);
    m_rows.DeleteAllItems();
    if (!project) {
        Refuse("Unable to update Chain View.\r\n");
        return;
    }
    if (!ChainCountTaken(*project)) {
        Refuse("Support only two(2) chains  in this version.\r\n");
        return;
    }
    RefreshCableSettings settings;
    settings.startDir = m_strStartDir;
    ApplyProjectRules(project, settings);
    // The rules fill a local object first, so the settings of the former refresh are replaced in
    // one step, when the new ones are complete.
    m_cableSettings = std::move(settings);
    // The cable library may wait for its cable: never with the rows held.
    m_rows.AfterBatch([this] { OfferCableSettings(); });
    m_tree.DeleteAllItems();
    FillRows(project);
}

void CMyListView::OfferCableSettings()
{
    if (!m_cableSettings)
        return;
    tarkon::ShellContext* context = &m_context;
    // The function holds its own copy of the settings and a pointer to the context, not to this
    // view. It stays valid when a later refresh replaces m_cableSettings, but the context must
    // outlive it.
    m_state.cableRun.Offer(this, [context, settings = *m_cableSettings] { ApplyCableSettings(*context, settings); });
}

void CMyListView::BeginRun()
{
    tarkon::ShellContext* context = &m_context;
    CableRunGate::Apply own;
    // The run's own switch and pin keys; its USB cable is the cable set-up's.
    if (m_cableSettings)
        own = [context, settings = *m_cableSettings] { ApplyCableSettings(*context, settings, false); };
    // The gate is taken before the data files are resolved. With no cable settings collected yet,
    // own is empty and the run starts without applying any.
    m_state.cableRun.Begin(this, own);
    // Remembered so that EndRun can tell whether the resolved names still belong to the project
    // that is loaded at that time.
    m_runProject = m_pProject;
    m_runDataFiles = m_pProject ? tarkon::ResolveChainDataFilesForRun(*m_pProject, m_strXcfFile)
                                : tarkon::ResolvedDataFiles{};
}

std::string CMyListView::RunOutputRefusal()
{
    // The holds are entered with the current project first, since the question about its outputs
    // is answered from them.
    m_fileHolds.Enter(m_pProject, m_strXcfFile);
    return m_fileHolds.OutputRefusal();
}

void CMyListView::EndRun()
{
    // A scan that brought a new project leaves nothing to put back.
    if (m_pProject && m_pProject == m_runProject && !m_runDataFiles.fields.empty()) {
        tarkon::RestoreChainDataFiles(*m_pProject, m_runDataFiles);
        // The grid and the tree show the files as the chain file names them.
        RefreshKeepingStatus();
    }
    // Cleared even when nothing was restored, so a second call cannot put old names into a
    // project. The gate is given up only if this view holds it, which leaves another view's run
    // undisturbed.
    m_runDataFiles = {};
    m_runProject = nullptr;
    if (m_state.cableRun.Holder() == this)
        m_state.cableRun.End();
}

// A refresh writes "N/A" and no image into each device's Status cell, so text and image are saved
// before and put back after. The outer batch lets the window see the refresh and the restored
// cells as one change.
void CMyListView::RefreshKeepingStatus()
{
    const ChainRows::Batch batch(m_rows);
    std::vector<std::pair<std::string, int>> cells;
    for (int row = 0; row < m_rows.GetItemCount(); ++row)
        cells.emplace_back(m_rows.GetItemText(row, "Status"), m_rows.GetCellImage(row, "Status"));
    RefreshView(m_strXcfFile, m_pProject);
    // Cells are matched by row number and not by device, so this suits a refresh of the same
    // chain. Both counts limit the loop in case the number of rows changed.
    for (int row = 0; row < m_rows.GetItemCount() && row < static_cast<int>(cells.size()); ++row) {
        m_rows.SetItemText(row, "Status", cells[static_cast<std::size_t>(row)].first);
        m_rows.SetCellImage(row, "Status", cells[static_cast<std::size_t>(row)].second);
    }
}

// Works on the project in place, and its steps build on each other: device rules choose the mode
// and the pin kind, pins follow from that, then operations, bypass values and the override. It
// ends by copying the options into the members again. The only return value is true.
bool CMyListView::ApplyProjectRules(XcfProject* project, RefreshCableSettings& cable)
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    XcfProjectOption* options = project->GetOptions();
    const auto write = [&](const char* key, const char* value) { cable.keys.emplace_back(key, value); };
    // These helpers change the view's member and the project option together, because later steps
    // read sometimes the one and sometimes the other.
    const auto setMode = [&](const std::string& mode) {
        m_strProgramMode = mode;
        options->SetProgramMode(mode.c_str());
    };
    const auto disableCheck = [&](int on) {
        m_bDisableCheckConfig = on;
        options->SetDisableCheckConfig(on);
    };
    // Turning parity checking off also disables the configuration check, so a device that needs
    // the first gets both.
    const auto parityOff = [&] {
        m_bParityCheck = false;
        options->SetParityCheck(0);
        disableCheck(1);
    };

    m_strComment = project->GetComment();
    // 4 stands for the four JTAG pins alone. 5 adds QOREN, and 6 adds QOREN and TRST.
    int pinKind = 4;
    // Device rules, by chain.
    for (int c = 0; c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        // Two chains, or a ZEV chain, need QOREN in any case. The break leaves the loop over the
        // chains, so in such a project the device rules below are not applied.
        if (project->GetChainCount() == 2 || Text(chain->GetComm()) == "ZEV") {
            pinKind = 5;
            m_nQORENState = 0;
            options->AddPin("QOREN", LOW);
            break;
        }
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            if (IsNarvFamily(device->GetFamily()))
                parityOff();
            if (IsFlashProgrammerDevice(device) && device->GetFPGALoader()) {
                XcfFPGALoader* loader = device->GetFPGALoader();
                m_bSequentialEnable = 1;
                options->SetSequentialEnableDisable(1);
                if (loader->GetCPLDDeviceInfo() && Text(loader->GetCPLDDeviceInfo()->GetName()) == "N/A")
                    parityOff();
            }
            cable.slaveSpi = false;
            const std::string access = Text(device->GetDeviceOption()->GetAccessMode());
            // This cable comes before the access mode: whatever a device asks for, the mode
            // becomes SERIAL or SEQUENTIAL and nothing else.
            if (m_strCableType == "NARV Serial") {
                disableCheck(1);
                setMode(access == "SERIAL" ? "SERIAL" : "SEQUENTIAL");
            } else if (access == "SERIAL" || access == "ATDI" || access == "I2C Interface Programming") {
                setMode(access);
                disableCheck(1);
            } else if (access == "Slave SPI Interface Programming" || access == "SSPI Flash Programming" ||
                       access == "SSPI2 Flash Programming") {
                setMode(access);
                disableCheck(1);
                cable.slaveSpi = true;
            } else if (m_strProgramMode == "SERIAL") {
                m_bPROGConnected = 0;
                options->SetPROGConnect(0);
                m_bDONEConnected = 0;
                options->SetDONEConnect(0);
                disableCheck(0);
                m_bQORENConnected = 0;
                m_nQORENState = 8;
                options->DeletePin("QOREN");
                setMode("SEQUENTIAL");
            } else if (m_strProgramMode == "ATDI" || m_strProgramMode == "Slave SPI Interface Programming" ||
                       m_strProgramMode == "I2C Interface Programming" || m_strProgramMode == "SSPI Flash Programming" ||
                       m_strProgramMode == "SSPI2 Flash Programming") {
                disableCheck(0);
                setMode("SEQUENTIAL");
            }
            const DeviceInfo* info = db ? db->GetDeviceWithCodeName(device->GetName()) : nullptr;
            // The first device with five or six pins settles the pin kind and ends the loop, so
            // the devices after it are not examined.
            if (info && info->GetPin() == 5) {
                pinKind = 5;
                m_nQORENState = 0;
                break;
            }
            if (info && info->GetPin() == 6) {
                pinKind = 6;
                m_nQORENState = 0;
                m_nTRSTState = 1;
                break;
            }
        }
    }

    // Pins and their settings.
    for (const char* pin : {"TMS", "TCK", "TDI", "TDO"})
        options->AddPin(pin, LOW);
    // The enable pin is added only for this cable type, which is also the one assumed when no
    // cable is set.
    if (m_strCableType == "BRENVOK")
        options->AddPin("CableEN", HIGH);
    m_bQORENConnected = options->IsQORENConnect();
    // A QOREN connection already in the project wins and keeps its state. Only without one does
    // the pin kind found above bring the pin in.
    if (m_bQORENConnected) {
        write("QOREN Connected", "TRUE");
        m_nQORENState = options->GetPinState("QOREN");
        if (const char* level = LevelText(m_nQORENState))
            write("QOREN Active State", level);
    } else if (pinKind == 5 || pinKind == 6) {
        options->AddPin("QOREN", static_cast<eSignal>(m_nQORENState));
        if (pinKind == 6)
            options->AddPin("TRST", static_cast<eSignal>(m_nTRSTState));
        // QOREN, and TRST for kind 6, take the place of these three signals, so they are deleted
        // from the project.
        for (const char* pin : {"DONE", "INIT", "PROG"})
            options->DeletePin(pin);
        write("QOREN Connected", "TRUE");
        m_nQORENState = options->GetPinState("QOREN");
        // The pin counts as connected only if the state read back is LOW or HIGH. For kind 5 the
        // pin is added with state 0, which LevelText names "LOW".
        if (const char* level = LevelText(m_nQORENState)) {
            options->SetQORENConnect(1);
            write("QOREN Active State", level);
        }
        if (pinKind == 6) {
            m_nTRSTState = options->GetPinState("TRST");
            if (const char* level = LevelText(m_nTRSTState)) {
                options->SetTRSTConnect(1);
                write("Active State", level);
            }
        }
    } else {
        write("QOREN Connected", "FALSE");
    }
    // Must follow the QOREN part, because kind 6 may just have connected TRST there and this test
    // has to see it.
    m_bTRSTConnected = options->IsTRSTConnect();
    if (m_bTRSTConnected) {
        write("TRST Connected", "TRUE");
        m_nTRSTState = options->GetPinState("TRST");
        if (const char* level = LevelText(m_nTRSTState))
            write("Active State", level);
    } else {
        write("TRST Connected", "FALSE");
    }

    // Optional cable signals.
    if (m_strCableType == "USB" || m_strCableType == "USB2") {
        const XcfUSBOption* usb = project->GetUSBOptions();
        const std::string port = Text(usb->GetPortName());
        const std::string current = Text(fnGetUsbLink());
        const char* kind = m_strCableType == "USB" ? "EzUSB-" : "FTUSB-";
        // The project's USB port is taken over only if it is named, was not overruled on the
        // command line, differs from the current port and is of the same kind. With cable USB,
        // "EzUSB-1" replaces "EzUSB-0", but nothing changes while the current port is an "FTUSB-"
        // one.
        if (!port.empty() && !m_state.usbPortFromCommandLine && current != port &&
            FindSubString(port.c_str(), kind, 0, true) >= 0 && FindSubString(current.c_str(), kind, 0, true) >= 0) {
            write("Port", port.c_str());
            cable.usbPort = port;
            cable.usbKind = kind;
        }
        // For USB cables these three connections come from the project's USB options, for the
        // other cables from its general options.
        m_bPROGConnected = usb->IsPROGConnect();
        m_bDONEConnected = usb->IsDONEConnect();
        m_bINITConnected = usb->IsINITConnect();
    } else {
        m_bPROGConnected = options->IsPROGConnect();
        m_bDONEConnected = options->IsDONEConnect();
        m_bINITConnected = options->IsINITConnect();
    }
    write("PROG Connected", m_bPROGConnected ? "TRUE" : "FALSE");
    write("DONE Connected", m_bDONEConnected ? "TRUE" : "FALSE");
    write("INIT Connected", m_bINITConnected ? "TRUE" : "FALSE");

    // Read back after the rules above have changed the options. The bypass and override steps
    // further down depend on these members.
    m_strProgramMode = Text(options->GetProgramMode());
    m_strProcessType = Text(options->GetProcessType());
    m_strOperationOverride = Text(options->GetOperationOverride());
    m_bDeglitch = options->IsDeGlitch();
    m_bSequentialEnable = options->GetSequentialEnableDisable();
    m_bParityCheck = options->GetParityCheck() != 0;

    // Operations fitted to each device's access mode. A family the database
    // does not hold leaves that device as it is.
    bool pelmor = false;
    for (int c = 0; c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            // A device alone in its chain turns USERCODE verification on, even when it is a bypass
            // device that the next test skips.
            if (chain->GetDeviceCount() == 1) {
                m_bVerifyUsercode = 1;
                options->SetVerifyUsercode(1);
            }
            if (IsBypassDevice(device, 6))
                continue;
            XcfDevOption* devOptions = device->GetDeviceOption();
            const std::string op = Text(device->GetOperation());
            // The access mode is moved to SECKEYS before it is read below. Otherwise
            // FitsAccessMode would refuse an operation with, say, "Key" in its name under
            // SECURITY.
            if (Text(devOptions->GetAccessMode()) == "SECURITY" &&
                HasAny(op, {"Key", "Feature", "Manufacturing", "Hashing", "Option"}))
                devOptions->SetAccessMode("SECKEYS");
            const std::string access = Text(devOptions->GetAccessMode());
            if (access == "SECURITY" || access == "SECKEYS" || access == "SECPRODUCT") {
                setMode("SEQUENTIAL");
                devOptions->SetDebugMode(0);
            }
            if (Text(device->GetVendor()) == "Pelmor")
                pelmor = true;
            // Program and bypass operations are ruled out first, so an operation that several of
            // the tests accept is not treated as read and save.
            const bool readSave = !IsProgramInst(op.c_str()) && !IsBypassInst(op.c_str()) &&
                                  IsReadandSaveInst(op.c_str());
            // With this cable a read and save operation is turned into programming when the chain
            // has more than one device. A single device keeps it, and in both cases the fitting
            // below is skipped.
            if (readSave && m_strCableType == "NARV Serial") {
                if (chain->GetDeviceCount() > 1)
                    device->SetOperation(access == "SERIAL" ? "Serial Program" : "Program");
                continue;
            }
            const FamilyList* family = Family(device->GetFamily());
            if (!family)
                continue;
            const char* chosen = nullptr;
            // Program operations are kept as they are and not fitted to the access mode.
            if (IsProgramInst(op.c_str()))
                continue;
            if (IsBypassInst(op.c_str()))
                chosen = FirstFitting(*family, access, false, IsBypassInst);
            else if (readSave)
                chosen = FirstFitting(*family, access, false, IsReadandSaveInst,
                                      IsReadandSaveInst(op.c_str()) == 2 ? 2 : 0);
            else if (IsCalculateChecksumInst(op.c_str()))
                chosen = FirstFitting(*family, access, false, IsChecksumOrCrc);
            if (chosen)
                device->SetOperation(chosen);
        }
    }
    // Without a device of this vendor among those examined, USERCODE verification is turned on.
    // Devices skipped as bypass do not count.
    if (!pelmor) {
        m_bVerifyUsercode = 1;
        options->SetVerifyUsercode(1);
    }

    // Bypass settings for contention reduction.
    if (m_bDeglitch && m_bSequentialEnable == 0 && m_strProcessType == "ENTIRED CHAIN") {
        for (int c = 0; c < project->GetChainCount(); ++c) {
            XcfChain* chain = project->GetChain(c);
            for (int d = 0; d < chain->GetDeviceCount(); ++d) {
                XcfChainDev* device = chain->GetDevice(d);
                if (IsBypassDevice(device, 6))
                    continue;
                XcfDevBypass* bypass = device->GetByPass();
                const char* op = device->GetOperation();
                const DeviceInfo* info = db ? db->GetDeviceWithCodeName(device->GetName()) : nullptr;
                const char* familyInstr = info ? db->GetBypassInstwfamilyName(device->GetFamily()) : nullptr;
                const bool pelmorDevice = Text(device->GetVendor()) == "Pelmor";
                // A JTAG bypass instruction is all ones, so a register of 8 bits gets "11111111".
                // The data side is then the short bypass register.
                if (IsBypassInst(op)) {
                    // A length no device has builds nothing; the check refuses it.
                    const int length = bypass->GetInstrLen();
                    SetInstruction(bypass, std::string(bkit::IsInstructionLength(length) ? static_cast<std::size_t>(length) : 0, '1'));
                    SetShortBypass(bypass, device->GetFamily());
                } else if (IsDisplayIDInst(op) || IsVerifyIDInst(op) || IsDisplayUSERCODEInst(op) ||
                           IsVerifyUSERCODEInst(op) || IsReadDONEInst(op) || IsReadInst(op) || IsProgramDONEInst(op) ||
                           IsEraseDONEInst(op) ||
                           (!pelmorDevice && (IsCalculateChecksumInst(op) || IsReadandSaveInst(op)))) {
                    // These operations use the bypass instruction that the database holds for the
                    // family. If the device or its instruction is not found, the existing bypass
                    // settings stay.
                    if (familyInstr) {
                        SetInstruction(bypass, familyInstr);
                        SetShortBypass(bypass, device->GetFamily());
                    }
                } else if (pelmorDevice && info) {
                    SetInstruction(bypass, "000011");
                    const int length = static_cast<int>(info->GetAddressLength());
                    bypass->SetBypassLen(length);
                    std::string zeros(static_cast<std::size_t>(length), '0');
                    bypass->SetBypassVal(zeros.data());
                }
            }
        }
    }

    // The chain-wide operation override; the copy from before it is taken once.
    if (m_strOperationOverride != "No Override") {
        // Must come before any operation is overwritten. The copy already includes the changes
        // made by the steps above, and an existing copy is kept, so a second refresh does not
        // replace it with overridden operations.
        if (!m_pPreOverrideProject)
            m_pPreOverrideProject = new XcfProject(project);
        const OverrideRule* rule = nullptr;
        for (const OverrideRule& r : kOverrides)
            if (m_strOperationOverride == r.name)
                rule = &r;
        for (int c = 0; c < project->GetChainCount(); ++c) {
            XcfChain* chain = project->GetChain(c);
            for (int d = 0; d < chain->GetDeviceCount(); ++d) {
                XcfChainDev* device = chain->GetDevice(d);
                // Such a device is set to Bypass whatever the override says, even if its name
                // found no rule.
                if (Text(device->GetName()) == "JTAG-NOP") {
                    device->SetOperation("Bypass");
                    continue;
                }
                if (IsBypassDevice(device, 5) || !rule)
                    continue;
                const FamilyList* family = Family(device->GetFamily());
                if (!family)
                    continue;
                // Uses the shorter table of access modes. If no operation of the family matches,
                // the device keeps the one it has.
                if (const char* op = FirstFitting(*family, Text(device->GetDeviceOption()->GetAccessMode()), true,
                                                  rule->accept))
                    device->SetOperation(op);
            }
        }
    }

    // A last copy from the options, so that the members show what the steps above left in the
    // project. The TCK delay goes into m_state and not into a member of the view.
    m_strStartTAP = Text(options->GetStartTAP());
    m_strEndTAP = Text(options->GetEndTAP());
    m_bAvoidTLR = options->IsAvoidTLR();
    m_bContinueOnError = options->IsContinueOnError();
    m_bDisableCheckConfig = options->GetDisableCheckConfig();
    m_bSequentialEnable = options->GetSequentialEnableDisable();
    m_bVerifyUsercode = options->GetVerifyUsercode();
    m_bParityCheck = options->GetParityCheck() != 0;
    m_state.g_wTCKDelay = options->GetTCKDelay();
    return true;
}

// Gives the text of one grid cell, with an empty text for a title it does not know. It is more
// than a reader: the "Device List" title can rename the device and clear loader data, and "Status"
// resets the cell's image.
std::string CMyListView::CellText(XcfChainDev* device, const std::string& title, int row)
{
    const std::string name(bkit::Trim(Text(device->GetName())));
    const std::string family = Text(device->GetFamily());
    const bool isc = name == "JTAG-ISC" || family == "IEEE 1532";
    if (title == "Device List") {
        std::string shown = Text(device->GetName());
        if (!shown.empty() && shown[0] == 'I') {
            shown[0] = 'i';
            device->SetName(shown.c_str());
        }
        XcfFPGALoader* loader = device->GetFPGALoader();
        if (IsFlashProgrammerDevice(device) && loader && loader->GetCPLDDeviceInfo() &&
            IsFPGADevice(m_context, loader->GetCPLDDeviceInfo()->GetFamily())) {
            // For a flash programmer in front of an FPGA, flash data that does not suit the access
            // mode is dropped: the single flash device for loader programming, the flash chain for
            // modes without flash access. The name goes back to the general one in both cases.
            const std::string access = Text(device->GetDeviceOption()->GetAccessMode());
            if (access == "FPGA Loader Programming") {
                device->SetName("Flash Programmer");
                loader->SetFlashDeviceInfo(nullptr);
            } else if (!IsFlashAccessMode(access)) {
                loader->SetFlashChainInfo(nullptr);
                device->SetName("Flash Programmer");
            }
        }
        return Text(device->GetName());
    }
    if (title == "File Date/Time") {
        if (name == "JTAG-NOP" || name == "JTAG-ISC")
            return {};
        const char* file = family == "IEEE 1532" ? device->GetISCDataFile() : device->GetFile();
        // A time is shown only together with a file, so a time left over from a removed file does
        // not appear.
        return file && device->GetFileTime() ? Text(device->GetFileTime()) : std::string();
    }
    if (title == "FileName/IR-Length") {
        // This device has no data file, so the column shows the length of its instruction register
        // instead.
        if (name == "JTAG-NOP")
            return std::to_string(device->GetByPass()->GetInstrLen());
        return Text(isc ? device->GetISCDataFile() : device->GetFile());
    }
    if (title == "BSDL FileName")
        return Text(device->GetBSDLFile());
    if (title == "Operation")
        return Text(device->GetOperation());
    if (title == "Status") {
        m_rows.SetCellImage(row, title, kImageNone);
        return "N/A";
    }
    if (title == "Device Family")
        return family;
    if (title == "Device Package")
        return Text(device->GetPackage());
    if (title == "Device FullName")
        return Text(isc ? device->GetRef() : device->GetPON());
    if (title == "Device Description")
        return Text(device->GetRef());
    if (title == "Device Vendor") {
        if (isc)
            return {};
        const std::string vendor = Text(device->GetVendor());
        // Both vendor names are shown as one. The stored vendor is not changed, and the rules
        // above still test for "Pelmor".
        return vendor == "Pelmor" || vendor == "Brenvok" ? "Brenvok" : vendor;
    }
    if (title == "Checksum/CRC") {
        if (isc) {
            // A CRC of 0 means that none is known and leaves the cell empty. Other values are
            // shown with eight digits, so 0x1F becomes "0x0000001F".
            if (!device->GetISCDataFile() || device->GetISCDataFileCRC() == 0)
                return {};
            char text[16];
            std::snprintf(text, sizeof text, "0x%.8X", device->GetISCDataFileCRC());
            return text;
        }
        if (name == "JTAG-NOP" || name == "JTAG-SVF" || name == "JTAG-STAPL")
            return {};
        return Text(device->GetJedecChecksum());
    }
    if (title == "UES/USERCODE")
        return UsercodeForm(Text(device->GetDeviceOption()->GetUSERCODE()), m_state.usercodeDisplay);
    return {};
}

void CMyListView::FillRows(XcfProject* project)
{
    int row = 0;
    const bool withTree = m_tree.Exists();
    std::vector<ChainTreeItem> roots;
    const int firstChainCount = project->GetChainCount() > 0 ? project->GetChain(0)->GetDeviceCount() : 0;
    for (int c = 0; c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        // Cleared only for a project whose single chain is a ZEV chain; with two chains it is 1 in
        // either pass.
        m_bCanGenerate = project->GetChainCount() == 1 && Text(chain->GetComm()) == "ZEV" ? 0 : 1;
        if (c == 1) {
            // The second chain begins with a marker row, which carries device index -1 because no
            // device stands behind it.
            m_rows.InsertItem(row, "", kImageChainMark, c, -1);
            for (const std::string& title : m_state.columns)
                m_rows.SetItemText(row, title, title == "Device List" ? kChainMarkText : "");
            ++row;
        }
        ChainTreeItem* root = nullptr;
        if (withTree) {
            roots.push_back({Text(chain->GetComm()) == "ZEV" ? "ZEV Chain" : "JTAG Chain", 0, {}});
            // The pointer is taken after the push and used only within this chain's pass, because
            // the next push may move the elements of roots.
            root = &roots.back();
        }
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            // A dual device is marked as such whatever its chain. Otherwise any chain type other
            // than JTAG counts as ZEV, and the result is stored in the project.
            const char* comm = IsDualDevice(device->GetName()) ? "DUAL"
                               : Text(chain->GetComm()) != "JTAG" ? "ZEV"
                                                                   : "JTAG";
            device->SetComm(comm);
            const bool multiName = device->GetNameListCount() >= 2;
            m_rows.InsertItem(row, std::to_string(device->GetPos()), multiName ? kImageFlashProgrammer : kImageDevice,
                              c, d);
            // Numbers in the second chain continue after the first and its marker row: with three
            // devices in the first chain, position 1 of the second becomes 1 + 3 + 1 = 5.
            const int treeNumber = device->GetPos() + (c == 1 ? firstChainCount + 1 : 0);
            for (const std::string& title : m_state.columns) {
                // The cell comes before the tree item, because CellText may rename the device and
                // the tree label should carry the new name.
                m_rows.SetItemText(row, title, CellText(device, title, row));
                if (root && title == "Device List")
                    AddTreeItems(device, treeNumber, *root, false);
                else if (root && !root->children.empty() && !IsFlashProgrammerDevice(device)) {
                    const std::string cell = m_rows.GetItemText(row, title);
                    if (title == "FileName/IR-Length" && !cell.empty())
                        root->children.back().children.push_back({cell, 3, {}});
                    else if (title == "Operation" && !cell.empty())
                        root->children.back().children.push_back({"Operation:  " + cell, 4, {}});
                }
            }
            ++row;
        }
    }
    if (withTree)
        m_tree.SetRoots(std::move(roots));
}

void CMyListView::AddTreeItems(XcfChainDev* device, int treeNumber, ChainTreeItem& root, bool)
{
    const std::string label = std::to_string(treeNumber) + ":= " + Text(device->GetName());
    // Fewer than two names means a plain device. Its file and operation are added later by
    // FillRows.
    if (device->GetNameListCount() < 2) {
        root.children.push_back({label, 1, {}});
        return;
    }
    root.children.push_back({label, 2, {}});
    // The reference stays valid because nothing more is added to root.children in this call; the
    // pushes below go to item.children.
    ChainTreeItem& item = root.children.back();
    XcfFPGALoader* loader = device->GetFPGALoader();
    if (!IsFlashProgrammerDevice(device) || !loader)
        return;
    const auto operation = [](const char* op) { return ChainTreeItem{"Operation:  " + Text(op), 4, {}}; };
    if (XcfChainDev* cpld = loader->GetCPLDDeviceInfo(); cpld && !Text(cpld->GetName()).empty()) {
        ChainTreeItem cpldItem{cpld->GetName(), 1, {}};
        if (!Text(cpld->GetFile()).empty())
            cpldItem.children.push_back({cpld->GetFile(), 3, {}});
        if (!Text(cpld->GetOperation()).empty())
            cpldItem.children.push_back(operation(cpld->GetOperation()));
        item.children.push_back(std::move(cpldItem));
    }
    const DeviceList* db = m_context.g_pDeviceList.get();
    XcfFlashChain* flashChain = loader->GetFlashChainInfo();
    // A flash chain with devices takes precedence. The single flash device is shown only when that
    // chain is missing or empty.
    if (flashChain && flashChain->GetDeviceCount() > 0) {
        for (int i = 0; i < flashChain->GetDeviceCount(); ++i) {
            XcfFlashDevice* flash = flashChain->GetDevice(i);
            ChainTreeItem flashItem{Text(flash->GetName()), 1, {}};
            const std::string file = Text(static_cast<XcfChainDev*>(flash)->GetFile());
            if (!file.empty()) {
                ChainTreeItem fileItem{file, 3, {}};
                BCString fromFile;
                GetDeviceNameFromFile(fromFile, file.c_str());
                const std::string target = Text(fromFile.c_str());
                // The device named in the data file is looked up in three steps, each tried only
                // if the one before found nothing: by code name, by PON, and by code name without
                // the part after the last '-', so "AB-1-C" is tried as "AB-1". Without a database
                // or a match the file gets no target line.
                const DeviceInfo* fpga = db && !target.empty() ? db->GetDeviceWithCodeName(target.c_str()) : nullptr;
                if (!fpga && db && !target.empty())
                    fpga = db->GetDeviceWithPON(target.c_str(), false);
                if (!fpga && db && target.find('-') != std::string::npos) {
                    const std::string head(bkit::Trim(target.substr(0, target.rfind('-'))));
                    fpga = db->GetDeviceWithCodeName(head.c_str());
                }
                if (fpga)
                    fileItem.children.push_back({"Target FPGA Device: " + Text(fpga->GetName()), 1, {}});
                flashItem.children.push_back(std::move(fileItem));
            }
            if (!Text(static_cast<XcfChainDev*>(flash)->GetOperation()).empty())
                flashItem.children.push_back(operation(static_cast<XcfChainDev*>(flash)->GetOperation()));
            item.children.push_back(std::move(flashItem));
        }
    } else if (XcfFlashDevice* flash = loader->GetFlashDeviceInfo(); flash && !Text(flash->GetName()).empty()) {
        ChainTreeItem flashItem{flash->GetName(), 1, {}};
        XcfFPGADevice* fpga = loader->GetFPGADeviceInfo();
        if (fpga && !Text(static_cast<XcfChainDev*>(fpga)->GetFile()).empty()) {
            ChainTreeItem fileItem{static_cast<XcfChainDev*>(fpga)->GetFile(), 3, {}};
            for (const CLocalFPGAChain& entry : fpga->Get_LocalFPGAChain()) {
                std::string text = "Target FPGA Device: " + entry.GetName();
                // Index -99 means that the entry has no place in the JTAG chain, so the note is
                // left out. An index of 2 adds "(JTAG Chain Index: 2)".
                if (entry.GetIndex() != -99)
                    text += "  (JTAG Chain Index: " + std::to_string(entry.GetIndex()) + ")";
                fileItem.children.push_back({text, 1, {}});
            }
            flashItem.children.push_back(std::move(fileItem));
        }
        if (!Text(static_cast<XcfChainDev*>(flash)->GetOperation()).empty())
            flashItem.children.push_back(operation(static_cast<XcfChainDev*>(flash)->GetOperation()));
        item.children.push_back(std::move(flashItem));
    }
    // The Options item appears only if at least one of the three flags is set, so it is not shown
    // without children.
    if (loader->IsReInitial() || loader->IsTurboMode() || loader->IsToggleProgN()) {
        ChainTreeItem options{"Options", 5, {}};
        if (loader->IsTurboMode())
            options.children.push_back({"Turbo Concurrent Programming Mode", 5, {}});
        if (loader->IsToggleProgN())
            options.children.push_back({"Refresh via PROGRAMN at the end of the Programming Sequence", 5, {}});
        if (loader->IsReInitial())
            options.children.push_back({"Erase Parts on Programming Error", 5, {}});
        item.children.push_back(std::move(options));
    }
}

} // namespace chainview
