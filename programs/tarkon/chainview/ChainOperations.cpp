#include <string>
#include <string_view>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace chainview {

namespace {

constexpr int kCmdProgram = 52, kCmdProgramSecure = 279, kCmdVerify = 283, kCmdErase = 288, kCmdBypass = 290,
              kCmdChecksum = 293, kCmdVerifyId = 509, kCmdDisplayId = 339, kCmdVerifyUsercode = 508,
              kCmdDisplayUsercode = 299, kCmdReadSave = 303;


// The Set Chain Operations filter of an operation name by access mode.
bool Passes(const std::string& mode, const std::string& op, int command)
{
    if (mode == "X-EE")
        return Has(op, "XEE");
    if (mode == "X-SRAM")
        return Has(op, "XSRAM");
    if (mode == "SRAM")
        return Has(op, "SRAM");
    if (mode == "CPU")
        return Has(op, "PCM");
    if (mode == "SERIAL")
        return Has(op, "Serial");
    if (mode == "BURST")
        return HasAny(op, {"JTAG Burst", "Fast"});
    if (mode == "Adaptive")
        return Has(op, "Intelligent");
    if (mode == "Byte-wide")
        return Has(op, "Byte-wide");
    if (mode == "ATDI")
        return Has(op, "ATDI");
    if (mode == "SECURITY")
        return Has(op, "Security") && !HasAny(op, {"Key", "Feature", "Option", "Manufacturing", "Hashing"});
    if (mode == "SECKEYS")
        return HasAny(op, {"Key", "Feature", "Manufacturing", "Hashing"}) || op == "Security Read Status Register";
    if (mode == "SECPRODUCT")
        return HasAny(op, {"Manufacturing", "Hashing", "Security"}) &&
               (Has(op, "Option") || op == "Security Read Status Register" || op == "Security Erase Feature Row");
    if (mode == "SPI Flash Programming" || mode == "SSPI Flash Programming" || mode == "SPI2 Flash Programming" ||
        mode == "SSPI2 Flash Programming")
        return Has(op, "SPI") && !Has(op, "Slave");
    if (mode == "Dual Boot SPI Flash Programming")
        return Has(op, "SPI") && (command == kCmdProgramSecure || !Has(op, "Slave"));
    if (mode == "Slave SPI Interface Programming")
        return Has(op, "Slave");
    if (mode == "I2C Interface Programming" && command != kCmdErase)
        return Has(op, "I2C");
    return !HasAny(op, {"Byte-wide", "Serial", "PCM", "SRAM", "XSRAM", "XEE", "XFLASH", "SPI", "Slave", "ATDI",
                        "Manufacturing", "Hashing", "Security", "Parallel Flash"});
}

void SetBits(XcfDevBypass* bypass, std::string bits, bool value)
{
    // The setters rewrite "X" in the text they are given: hand them a copy.
    if (value)
        bypass->SetBypassVal(bits.data());
    else
        bypass->SetInstr(bits.data());
}

// The family's bypass instruction and the short bypass register; nothing
// when the database has no instruction for the family.
void FamilyBypass(const DeviceList* db, XcfChainDev* device)
{
    const char* instr = db ? db->GetBypassInstwfamilyName(device->GetFamily()) : nullptr;
    if (!instr)
        return;
    XcfDevBypass* bypass = device->GetByPass();
    SetBits(bypass, instr, false);
    const bool wide = IsZelmoPlusFamily(device->GetFamily()) != 0;
    bypass->SetBypassLen(wide ? 2 : 1);
    SetBits(bypass, wide ? "00" : "0", true);
}

// The first row that names a selected device, its position and name.
bool SelectedIdentity(const ChainRows& rows, int row, int& chain, int& device)
{
    const std::optional<ChainRows::Row> r = rows.GetRow(row);
    if (!r || r->device < 0)
        return false;
    chain = r->chain;
    device = r->device;
    return true;
}

} // namespace

void CMyListView::RunChainCommand(Predicate accept, int command)
{
    if (!m_pProject)
        return;
    const DeviceList* db = m_context.g_pDeviceList.get();
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        XcfChain* chain = m_pProject->GetChain(c);
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            const std::string access = Text(device->GetDeviceOption()->GetAccessMode());
            const std::string name = Text(device->GetName());
            if (m_strCableType == "NARV Serial") {
                if (command == kCmdProgram && access == "SERIAL")
                    device->SetOperation("Serial Program");
                else if (command == kCmdProgram && access == "JTAG")
                    device->SetOperation("Program");
                else if (command == kCmdReadSave && access == "JTAG" && chain->GetDeviceCount() == 1)
                    device->SetOperation("Read and Save");
                continue;
            }
            if (name == "JTAG-NOP") {
                device->SetOperation("Bypass");
                continue;
            }
            if (IsBypassDevice(device, 2) || IsBypassDevice(device, 1))
                continue;
            if (name == "JTAG-SVF") {
                device->SetOperation(command == kCmdBypass ? "Bypass" : "Process SVF");
                continue;
            }
            if (name == "JTAG-STAPL") {
                if (command == kCmdBypass)
                    device->SetOperation("Bypass");
                continue;
            }
            // A family the database does not hold leaves that device alone.
            const FamilyList* family = Family(device->GetFamily());
            if (!family)
                continue;
            for (int i = 0; i < family->GetOperationCount(); ++i) {
                const std::string op = Text(family->GetOperation(i));
                if (op.empty() || !Passes(access, op, command) || !accept(op.c_str()))
                    continue;
                device->SetOperation(op.c_str());
                if (command == kCmdBypass) {
                    XcfDevBypass* bypass = device->GetByPass();
                    const int length = bypass->GetInstrLen();
                    SetBits(bypass, std::string(length > 0 ? static_cast<std::size_t>(length) : 0, '1'), false);
                    bypass->SetBypassLen(1);
                    SetBits(bypass, "0", true);
                } else {
                    FamilyBypass(db, device);
                }
                break;
            }
        }
    }
    FinishChange(-1);
}

namespace {
int IsChecksumOnly(const char* op) { return IsCalculateChecksumInst(op); }
} // namespace

void CMyListView::OnChainEraseProgramVerify() { RunChainCommand(IsProgramInst, kCmdProgram); }
void CMyListView::OnChainEraseProgramVerifySecure() { RunChainCommand(IsProgramSecureInst, kCmdProgramSecure); }
void CMyListView::OnChainVerifyOnly() { RunChainCommand(IsVerifyOnlyInst, kCmdVerify); }
void CMyListView::OnChainEraseOnly() { RunChainCommand(IsEraseOnlyInst, kCmdErase); }
void CMyListView::OnChainBypass() { RunChainCommand(IsBypassInst, kCmdBypass); }
void CMyListView::OnChainCalculateChecksum() { RunChainCommand(IsChecksumOnly, kCmdChecksum); }
void CMyListView::OnChainVerifyId() { RunChainCommand(IsVerifyIDInst, kCmdVerifyId); }
void CMyListView::OnChainDisplayId() { RunChainCommand(IsDisplayIDInst, kCmdDisplayId); }
void CMyListView::OnChainVerifyUsercode() { RunChainCommand(IsVerifyUSERCODEInst, kCmdVerifyUsercode); }
void CMyListView::OnChainDisplayUsercode() { RunChainCommand(IsDisplayUSERCODEInst, kCmdDisplayUsercode); }
void CMyListView::OnChainReadAndSaveJedec() { RunChainCommand(IsReadandSaveInst, kCmdReadSave); }

void CMyListView::SetSelectedDeviceBypass()
{
    int c = 0, d = 0;
    if (!SelectedIdentity(m_rows, GetSelectedItem(), c, d) || !m_pProject)
        return;
    m_strOperationOverride = Text(m_pProject->GetOptions()->GetOperationOverride());
    XcfChain* chain = m_pProject->GetChain(c);
    if (XcfChainDev* device = chain ? chain->GetDevice(d) : nullptr) {
        const std::string name = Text(device->GetName());
        if (name == "JTAG-SVF")
            device->SetOperation("Process SVF");
        else if (!IsBypassDevice(device, 2) && !IsBypassDevice(device, 1) && name != "JTAG-STAPL")
            device->SetOperation("Bypass");
    }
    FinishChange(-1);
}

const FamilyList* CMyListView::FlashProgrammerOperationFamily(XcfChainDev* device) const
{
    XcfFPGALoader* loader = device ? device->GetFPGALoader() : nullptr;
    XcfFlashDevice* flash = loader ? loader->GetFlashDeviceInfo() : nullptr;
    if (!flash || !flash->GetFamilyName())
        return nullptr;
    const FamilyList* flashFamily = Family(flash->GetFamilyName());
    if (!flashFamily || flashFamily->GetOperationCount() <= 0)
        return nullptr;
    const std::string access = Text(device->GetDeviceOption()->GetAccessMode());
    const bool flashMode = access == "SPI Flash Programming" || access == "SSPI Flash Programming" ||
                           access == "SPI2 Flash Programming" || access == "SSPI2 Flash Programming" ||
                           access == "Dual Boot SPI Flash Programming" || access == "Parallel Flash Programming";
    return IsMRAMFamily(flash->GetFamilyName()) || !flashMode ? flashFamily : nullptr;
}

void CMyListView::SetDeviceOperationFromMenu(std::string operation)
{
    int c = 0, d = 0;
    if (!SelectedIdentity(m_rows, GetSelectedItem(), c, d) || !m_pProject)
        return;
    m_strOperationOverride = Text(m_pProject->GetOptions()->GetOperationOverride());
    const DeviceList* db = m_context.g_pDeviceList.get();
    XcfChain* chain = m_pProject->GetChain(c);
    XcfChainDev* device = chain ? chain->GetDevice(d) : nullptr;
    const std::string name = device ? Text(device->GetName()) : "";
    if (!device || IsBypassDevice(device, 2) || IsBypassDevice(device, 1)) {
        // Left as it is.
    } else if (name == "JTAG-NOP") {
        device->SetOperation("Bypass");
    } else if (name == "JTAG-SVF") {
        device->SetOperation(operation == "Bypass" ? "Bypass" : "Process SVF");
    } else if (name == "JTAG-STAPL") {
        device->SetOperation(operation.c_str());
    } else {
        const bool flashProgrammer = IsFlashProgrammerDevice(device);
        XcfFPGALoader* loader = device->GetFPGALoader();
        XcfFlashDevice* flash = loader ? loader->GetFlashDeviceInfo() : nullptr;
        const FamilyList* family = flashProgrammer ? FlashProgrammerOperationFamily(device) : nullptr;
        if (!family)
            family = Family(device->GetFamily());
        // A family the database does not hold leaves the device as it is.
        if (family) {
            bool found = false;
            for (int i = 0; i < family->GetOperationCount() && !found; ++i)
                found = Text(family->GetOperation(i)) == operation;
            device->SetOperation(found ? operation.c_str() : "Bypass");
            FamilyBypass(db, device);
            if (found && flashProgrammer && flash) {
                static_cast<XcfChainDev*>(flash)->SetOperation(operation.c_str());
                if (XcfChainDev* cpld = loader->GetCPLDDeviceInfo()) {
                    const bool background = Has(operation, "Background");
                    const bool verifyId = IsVerifyIDInst(cpld->GetOperation()) != 0;
                    if (!verifyId && background) {
                        cpld->SetOperation("Verify ID");
                    } else if (verifyId && !background) {
                        const char* cpldFamily = cpld->GetFamily();
                        cpld->SetOperation(
                            FlashLoaderOperation(cpldFamily, m_strProgramMode, Family(cpldFamily)).c_str());
                    }
                }
            }
        }
    }
    FinishChange(-1);
}

} // namespace chainview
