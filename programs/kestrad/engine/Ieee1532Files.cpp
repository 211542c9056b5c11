// The fields of an IEEE 1532 device: its BSDL file, its ISC data file and
// the action list the BSDL file defines.

#include <filesystem>

#include "base/Blanks.h"
#include "chain/IscActionList.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "ieee1532/ScanUnit.h"
#include "iscmodel/IscModel.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/engine/PanelText.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/import/LegacyImport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/OperationRules.h"

using kestrad::Text;

namespace {

constexpr uint32_t kNoOpcode = 0xFFFFFFFFu;

bool NamesBsdl(const std::string& text)
{
    for (const char* ext : {".bsm", ".bsd", ".BSD", ".BSM"})
        if (text.find(ext) != std::string::npos)
            return true;
    return false;
}

// The first opcode of an instruction that is set and not zero; 0 for none.
uint32_t FirstOpcode(const IscUserInterface& ui, int index)
{
    const char* name = ui.GetInstructionName(index);
    for (int k = 0; k < ui.GetOpcodeCount(index); ++k) {
        const uint32_t opcode = ui.GetInstructionOpcode(name, k);
        if (opcode != 0 && opcode != kNoOpcode)
            return opcode;
    }
    return 0;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

void CDeviceSetupPanel::EnableIscControls(bool enabled)
{
    using namespace kestrad;
    m_view.Enable({kIscInputFile, kIscInputBrowse, kInputIscRadio, kOutputIscRadio, kIscOutputFile, kIscOutputBrowse},
                  enabled);
}

void CDeviceSetupPanel::OnUpdateBsdlFile()
{
    using namespace kestrad;
    const std::string name(bkit::TrimSpace(m_view[kBsdlFile].text));
    const bool exists = std::filesystem::is_regular_file(name);
    const std::string time = exists ? tarkon::DataFileTimeText(name) : "";
    if (!NamesBsdl(name)) {
        EnableIscControls(false);
        return;
    }
    if (!exists)
        return;
    // The file parsed last, unchanged: not read again, but its ISC fields are
    // open again once the field names it (after it was emptied, or when the
    // project is opened once more).
    if (name == m_strBsdlFile && time == m_strBsdlTime) {
        EnableIscControls(true);
        return;
    }
    if (ParseBsdlFile(name) < 0) {
        m_strBsdlFile.clear();
        m_strBsdlTime.clear();
        m_view[kBsdlFile].text.clear();
        OnUpdateBsdlFile();
        EnableIscControls(false);
        return;
    }
    m_strBsdlFile = name;
    m_strBsdlTime = time;
    if (XcfChainDev* device = ProjectDevice()) {
        device->SetBSDLFilename(name.c_str());
        device->SetFileTime(time.c_str());
    }
    EnableIscControls(true);
    m_view.Show({kIscOutputFile, kIscOutputBrowse}, false);
    m_view[kInputIscRadio].text = "1";
    m_view[kOutputIscRadio].text = "0";
    FillActionList();
    SetModified(true);
}

int CDeviceSetupPanel::ParseBsdlFile(const std::string& path)
{
    m_pIscUi = std::make_unique<IscUserInterface>();
    const int rc = ParseBsdl(path.c_str(), m_pIscUi.get(), m_context.g_strLogFileName.c_str());
    if (rc < 0) {
        const std::string text =
            kestrad::Format("\r\n\tFile: %s %s\r\n", path,
                            "\r\nError parsing BSDL file. Defaulting to Bypass\r\n(see log file for more details)");
        DisplayMessageBox(m_context, text);
        DisplayMessage(m_context, text);
        return rc;
    }
    const IscUserInterface& ui = *m_pIscUi;
    if (XcfChainDev* device = ProjectDevice()) {
        if (ui.GetEntityName())
            device->SetPON(ui.GetEntityName());
        if (ui.GetPackageName())
            device->SetPackage(ui.GetPackageName());
        const int length = static_cast<int>(ui.instructionLength);
        if (length >= 0) {
            m_nIRLength = static_cast<unsigned>(length);
            device->GetByPass()->SetInstrLen(length);
        }
        for (int i = 0; i < ui.GetInstructionCount(); ++i) {
            const std::string name = Lower(Text(ui.GetInstructionName(i)));
            const uint32_t opcode = FirstOpcode(ui, i);
            if (opcode == 0)
                continue;
            if (name == "idcode") {
                device->SetDeviceIDInst(opcode);
            } else if (name == "usercode") {
                device->SetDeviceUsercodeInst(opcode);
            } else if (IsBypassInst(name.c_str())) {
                // Lowest bit first, one character a bit of the register.
                std::string bits;
                for (int b = 0; b < length && b < 32; ++b)
                    bits += ((opcode >> b) & 1) ? '1' : '0';
                device->GetByPass()->SetInstr(bits.data());
            }
        }
        if (ui.idcodeValue != 0)
            device->SetDeviceID(ui.idcodeValue);
    }
    if (ui.GetActionCount() > 0) {
        m_pActionList = std::make_unique<IscActionList>();
        m_pActionList->SetSelectedAction(0);
        for (int a = 0; a < ui.GetActionCount(); ++a) {
            const IscAction* source = ui.GetAction(a);
            XcfAction* action = m_pActionList->NewAction();
            const std::string name = Text(source->GetActionName());
            action->SetActionName(name == "BYPASS" ? "Bypass" : name.c_str());
            if (source->IsActionProprietary())
                action->SetActionProprietary();
            const int n = source->GetNumberOfProcedure();
            if (n <= 0 || !action->Initialize(n))
                continue;
            for (int p = 0; p < n; ++p) {
                action->SetProcedureName(p, source->GetProcedureName(p));
                action->SetProcOption(p, source->GetProcOption(p));
                action->SetProcExecute(p, source->IsExecute(p) || source->IsRecommended(p));
            }
        }
    }
    return rc;
}

int CDeviceSetupPanel::OnUpdateIscDataFile()
{
    using namespace kestrad;
    // The name is kept as typed: paths are case-sensitive here.
    m_strIscDataFile = std::string(bkit::TrimSpace(m_view[kIscInputFile].text));
    if (Lower(m_strIscDataFile).find(".isc") == std::string::npos) {
        m_strIscDataFile.clear();
    } else {
        if (!std::filesystem::exists(m_strIscDataFile))
            return -1;
        if (ParseIscDataFile(m_strIscDataFile) < 0) {
            m_strIscDataFile.clear();
            m_view[kIscInputFile].text.clear();
            SetModified(true);
        }
    }
    m_view.Enable({kIscInputFile, kIscInputBrowse}, true);
    return 0;
}

int CDeviceSetupPanel::ParseIscDataFile(const std::string& path)
{
    if (!m_pIscUi)
        m_pIscUi = std::make_unique<IscUserInterface>();
    const int rc = ParseData(path.c_str(), m_pIscUi.get(), m_context.g_strLogFileName.c_str());
    if (rc < 0) {
        const std::string text = kestrad::Format("\r\n\tFile: %s %s\r\n", path,
                                                 "\r\nError parsing ISC Data file.\r\n(see log file for more details)");
        DisplayMessageBox(m_context, text);
        DisplayMessage(m_context, text);
        return rc;
    }
    if (XcfChainDev* device = ProjectDevice()) {
        device->SetISCDataFilename(path.c_str());
        if (m_pIscUi->dataCrc != 0)
            device->SetISCDataFileCRC(m_pIscUi->dataCrc);
        if (m_pIscUi->usercodeValue != 0) {
            char text[16];
            std::snprintf(text, sizeof text, "%.8X", m_pIscUi->usercodeValue);
            device->GetDeviceOption()->SetUSERCODE(text);
        }
    }
    return rc;
}

void CDeviceSetupPanel::FillActionList()
{
    m_view.actions.clear();
    if (!m_pActionList || m_pActionList->GetActionCount() == 0) {
        m_view.actions.push_back({"Bypass", 0});
        m_view.selectedAction = "Bypass";
        return;
    }
    for (int a = 0; a < m_pActionList->GetActionCount(); ++a) {
        const XcfAction* action = m_pActionList->GetAction(a);
        const std::string name = Text(action->GetActionName());
        m_view.actions.push_back({name, 0});
        for (int p = 0; p < action->GetNumberOfProcedure(); ++p) {
            const int state = action->IsOptional(p) || action->IsRecommended(p) ? (action->IsExecute(p) ? 1 : 2) : 3;
            m_view.actions.push_back({name + "/" + Text(action->GetProcedureName(p)), state});
        }
    }
    m_view.selectedAction = Text(m_pActionList->GetActionName(m_pActionList->GetSelectedAction()));
}
