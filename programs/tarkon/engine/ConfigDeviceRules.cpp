#include <memory>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashDevice.h"
#include "dataconv/bitstream/BitstreamToISC.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/ConfigurationCheck.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace engine {

namespace {

std::string Text(const char* text)
{
    return text ? text : "";
}

bool IsSkippedCpldOperation(const std::string& op)
{
    return op == "Bypass" || op == "SPI Flash Bypass" || op == "SPI MRAM Bypass" || op == "SPI Flash Background Bypass";
}

// The CPLD operation that serves the flash programmer's operation.
std::string CpldOperation(const std::string& cpldOp, const std::string& flashOp, const char* family,
                          const std::string& programMode, const FamilyList* offered)
{
    const bool background = flashOp.find("Background") != std::string::npos;
    const bool verifyId = IsVerifyIDInst(cpldOp.c_str()) != 0;
    if (!verifyId && background)
        return "Verify ID";
    if (!verifyId || background)
        return cpldOp;
    return FlashLoaderOperation(family, programMode, offered);
}

} // namespace

bool NeedsNoDataFile(const char* op)
{
    return IsCalculateChecksumInst(op) || IsCalculateDataCRCInst(op) || IsDisplayIDInst(op) || IsVerifyIDInst(op) ||
           IsDisplayUSERCODEInst(op) || IsReadDONEInst(op) || IsReadInst(op) || IsProgramDONEInst(op) ||
           IsEraseDONEInst(op) || IsReadandSaveInst(op) || IsControlRegisterInst(op) ||
           IsSecurityNeedDataFile(op) == 2;
}

int ConfigurationCheck::FlashProgrammerRules(Subject& s, bool& skip)
{
    XcfChainDev* programmer = s.device;
    XcfFPGALoader* loader = programmer->GetFPGALoader();
    const std::string flashOp = Text(programmer->GetOperation());
    const XcfFlashDevice* flash = loader->GetFlashDeviceInfo();
    if (flash && flash->GetName() && !*flash->GetName() && !IsScanInst(flashOp.c_str()))
        return Fail(s,
                    DeviceText(programmer, "Please Select The SPI Flash Device.\r\nThe structure can be setup in "
                                           "Device Information Dialog.\r\n\r\n"),
                    Output::BoxAndLog, Closing::Unsuccessful);
    XcfChainDev* cpld = loader->GetCPLDDeviceInfo();
    if (!cpld || Text(cpld->GetName()) == "N/A" || IsSkippedCpldOperation(Text(cpld->GetOperation()))) {
        skip = true;
        return 1;
    }
    const DeviceList* db = m_context.g_pDeviceList.get();
    const std::string op = CpldOperation(Text(cpld->GetOperation()), flashOp, cpld->GetFamily(),
                                         m_view.m_strProgramMode, db ? db->GetFamily(cpld->GetFamily()) : nullptr);
    cpld->SetOperation(op.c_str());
    s.device = cpld;
    return 1;
}

int ConfigurationCheck::ReadBackBitstream(Subject& s)
{
    XcfChainDev* device = s.device;
    const char* op = device->GetOperation();
    const std::string readBack = Text(device->GetReadBackFile());
    const DeviceList* db = m_context.g_pDeviceList.get();
    if (readBack.empty() || !IsReadandSaveInst(op) || IsBurstInst(op) ||
        !IsFPGADevice(m_context, device->GetFamily()) || !db || !db->GetFamily(device->GetFamily()))
        return 1;
    auto data = std::make_unique<SvpData>();
    SvpData* fuses = data.get();
    m_engine.SetFuseData(std::move(data), device);
    const std::string failure = "File " + readBack + "\r\nError Reading Bitstream File.\r\n";
    {
        CBitstreamToISC converter;
        if (converter.Initialize(*s.record, fuses, m_context.g_strLogFileName.c_str(), "", readBack.c_str(),
                                 Text(device->GetMaskFile()).c_str()) < 0)
            return Fail(s, failure, Output::Log, Closing::None);
    }
    const SVFDataField* field = fuses->GetDataField("FuseArray_TDO");
    if (!field)
        return Fail(s, failure, Output::Log, Closing::None);
    const auto rows = static_cast<uint32_t>(field->GetRowCount());
    s.record->SetAddressLength(rows);
    device->SetAddressLength(rows);
    return 1;
}

int ConfigurationCheck::Kelmix(Subject& s)
{
    XcfChainDev* device = s.device;
    if (!IsMDRInst(device->GetOperation()) || !IsDunor1Family(device->GetFamily()))
        return 1;
    const MDROption* mdr = device->GetDeviceOption()->GetMDROption();
    const std::string programN = mdr ? Text(mdr->GetPROGRAMN()) : "";
    if (mdr && (programN.empty() || programN == "QorEN" || !Text(mdr->GetBSDLFile()).empty()))
        return 1;
    return Fail(s,
                DeviceText(device, "Failed to read the Kelmix structure.\r\nThe structure can be setup in Device "
                                   "Information Dialog.\r\n\r\n"),
                Output::BoxAndLog, Closing::Unsuccessful);
}

int ConfigurationCheck::PlaceholderRule(Subject& s)
{
    if (s.device->GetByPass()->GetInstrLen() > 0) {
        Mark(s.row, "N/A", chainview::kImageNone);
        return 1;
    }
    return Fail(s, DeviceText(s.device, "Please enter the Bypass Intruction Register Length.\r\n"), Output::BoxAndLog,
                Closing::Unsuccessful);
}

int ConfigurationCheck::InstructionLengthRule(Subject& s)
{
    // Taken as the run and the generators take it, after an SVF or STAPL
    // file has given its own.
    int length = s.device->GetByPass()->GetInstrLen();
    std::string problem = InstructionLengthProblem(*s.chain, *s.device, s.device->GetPos(), length);
    if (problem.empty())
        problem = BypassLengthProblem(*s.device, s.device->GetPos());
    if (problem.empty())
        return 1;
    return Fail(s, "\r\n" + problem, Output::BoxAndLog, Closing::Unsuccessful);
}

int ConfigurationCheck::Route(Subject& s)
{
    XcfChainDev* device = s.device;
    const char* op = device->GetOperation();
    const std::string name = Text(device->GetName());
    if (!IsBypassInst(op) && m_context.g_pDeviceList && m_context.g_pDeviceList->IsCpuPortOnly(s.record))
        return Fail(s, DeviceText(device, std::string(op) + DeviceList::kCpuPortOnly), Output::BoxAndLog,
                    Closing::Unsuccessful);
    if (NeedsNoDataFile(op))
        return SecurityData(s);
    if (name == "JTAG-NOP" || Text(device->GetFamily()) == "Custom")
        return PlaceholderRule(s);
    if (IsEraseOnlyInst(op) || IsRefreshInst(op) || IsBypassInst(op) || IsMDRInst(op) == 1) {
        Mark(s.row, "N/A", chainview::kImageNone);
        return 1;
    }
    if (name == "JTAG-ISC" || IsBypassDevice(device, 1))
        return BsdlFileRule(s);
    if (name == "JTAG-SVF")
        return SvfOrStaplFileRule(s, true);
    if (name == "JTAG-STAPL")
        return SvfOrStaplFileRule(s, false);
    if (!UserFlashRule(s))
        return 0;
    return DataFileRules(s);
}

// The user flash from a PROM file needs its PROM file before the run, beside
// the data file.
int ConfigurationCheck::UserFlashRule(Subject& s)
{
    XcfChainDev* device = s.device;
    if (IsProgramInst(device->GetOperation()) != 12)
        return 1;
    const USFOption* usf = device->GetDeviceOption()->GetUSFOption();
    const std::string file = usf ? Text(usf->GetUSFFile()) : "";
    if (file.empty())
        return Fail(s,
                    DeviceText(device, "Failed to read the User FLASH structure.\r\nThe structure can be setup in "
                                       "Device Information Dialog.\r\n\r\n"),
                    Output::BoxAndLog, Closing::Unsuccessful);
    if (!IsFileReadable(file.c_str()))
        return Fail(s, DeviceText(device, "Failed to read " + file + " \r\n"), Output::BoxAndLog,
                    Closing::Unsuccessful);
    return 1;
}

int ConfigurationCheck::DeviceRules(Subject& s)
{
    if (IsFlashProgrammerDevice(s.device) && s.device->GetFPGALoader()) {
        bool skip = false;
        if (!FlashProgrammerRules(s, skip))
            return 0;
        if (skip)
            return 1;
    }
    XcfChainDev* device = s.device;
    device->SetAddressLength(0);
    device->SetFuseNumber(0);
    device->SetDataLength(0);
    s.record = Record(device);
    if (!s.record)
        return Fail(s, DeviceText(device, "is invalid or not supported in this version.\r\n"), Output::BoxAndLog,
                    Closing::Unsuccessful, true);
    s.record->RestoreDeviceBackupValue();
    if (CableIs("NARV Serial") && !IsNarvFamily(device->GetFamily()))
        return Fail(s, DeviceText(device, "is not supported with NARV Serial Download in this version.\r\n"),
                    Output::BoxAndLog, Closing::Unsuccessful, true);
    if (IsBurstInst(device->GetOperation()))
        s.record->SetAddressLength(1);
    else
        s.record->RestoreDeviceBackupValue();
    if (!ReadBackBitstream(s) || !KeyRules(s) || !Kelmix(s) || !Route(s) || !InstructionLengthRule(s))
        return 0;
    const char* op = device->GetOperation();
    if (const char* zelmo = TextsOf(m_engine).zelmoQuestion; zelmo && IsZelmoIIDevice(device->GetName()) &&
                                                             (IsVerifyOnlyInst(op) || IsCalculateChecksumInst(op)) &&
                                                             !DisplayYesNoBox(m_context, zelmo))
        return Fail(s, "", Output::None, Closing::Unsuccessful);
    return CableCapability(s);
}

} // namespace engine
