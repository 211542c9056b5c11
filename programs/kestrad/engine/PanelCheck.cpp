// The configuration check before a run: the panel's fields into the device
// and Kestrad's own rules, then the engine's check and chain verification.

#include <algorithm>
#include <cctype>

#include "base/Blanks.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceList.h"
#include "programs/kestrad/dialogs/KestradBsdlItem.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/engine/PanelText.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/ConfigurationCheck.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using kestrad::Text;

namespace {

constexpr const char* kStart = "\r\nCheck configuration setup: Start.\r\n";
constexpr const char* kUnsuccessful = "\r\nCheck configuration setup: Unsuccessful.\r\n";

bool RunsWithoutDataFile(const char* op)
{
    return engine::NeedsNoDataFile(op) || IsEraseOnlyInst(op) || IsBypassInst(op) || IsRefreshInst(op) ||
           IsMDRInst(op) == 1;
}

// A read action writes the output ISC file.
bool IsReadAction(const char* op)
{
    std::string name(bkit::TrimSpace(Text(op)));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name.find("read") != std::string::npos;
}

} // namespace

int CDeviceSetupPanel::CheckConfiguration()
{
    m_checkRefused = false;
    XcfChainDev* device = ProjectDevice();
    if (device) {
        const std::string name = Text(device->GetName());
        const bool ieee1532 = name == "JTAG-ISC" || Text(device->GetFamily()) == "IEEE 1532";
        if (ieee1532) {
            // The BSDL field is the device's file: an emptied field is no file.
            m_strDataFile = std::string(bkit::TrimSpace(m_view[kestrad::kBsdlFile].text));
            device->SetBSDLFilename(m_strDataFile.c_str());
            // The run reads the device's ISC data file, and a name typed into
            // the field that was not found left an older one there: either
            // missing would fail only inside the run, told in the log alone.
            const std::string typed(bkit::TrimSpace(m_view[kestrad::kIscInputFile].text));
            for (const std::string& isc : {typed, Text(device->GetISCDataFile())}) {
                if (isc.empty() || IsFileReadable(isc.c_str()))
                    continue;
                const std::string why = "\r\nISC data file " + isc + " cannot be found.\r\n";
                DisplayMessage(m_context, kStart);
                Report(why);
                DisplayMessage(m_context, kUnsuccessful);
                // A command-line run ends with the reason, not a verification's.
                tarkon::NoteRunEnding(m_context, why);
                return 0;
            }
            const std::string output(bkit::TrimSpace(m_view[kestrad::kIscOutputFile].text));
            if (!m_strDataFile.empty() && !output.empty()) {
                device->SetISCOutputDataFilename(output.c_str());
                if (IsReadAction(device->GetOperation()) && IsFileReadable(output.c_str()) &&
                    !DisplayYesNoBox(m_context, output + "\r\nThis file already exists.\r\nOverwrite existing file?")) {
                    DisplayMessage(m_context, std::string(kStart) + kUnsuccessful);
                    // A command-line run ends with why, not a verification's words.
                    tarkon::NoteRunEnding(m_context, "The ISC output file " + output + " is kept: not overwritten.");
                    m_checkRefused = true;
                    return 0;
                }
            }
        } else {
            m_strDataFile = std::string(bkit::TrimSpace(m_view[kestrad::kDataFile].text));
            // A name typed over the device's that the database does not know
            // leaves the project's device in place: that one is not checked.
            const std::string typed(bkit::TrimSpace(m_view[kestrad::kDeviceName].text));
            const DeviceList* db = m_context.g_pDeviceList.get();
            if (typed != name && !(db && db->GetDeviceWithCodeName(typed.c_str()))) {
                const std::string why = "Device" + std::to_string(device->GetPos()) + " " + typed +
                                        ": is invalid or not supported in this version.\r\n";
                DisplayMessage(m_context, kStart);
                if (m_strDataFile.empty())
                    Report("\r\n\t" + why);
                else
                    DisplayMessage(m_context, "\r\n" + why);
                DisplayMessage(m_context, kUnsuccessful);
                return 0;
            }
            if (!m_view.operations.Selected().empty())
                m_strOperation = m_view.operations.Selected();
            device->SetFile(m_strDataFile.c_str());
            device->SetOperation(m_strOperation.c_str());
            // An FPGA is verified and read back with the additional pane's files.
            if (m_options && IsFPGADevice(m_context, Text(device->GetFamily()).c_str())) {
                device->SetReadBackFile(m_options->ReadBackFile().c_str());
                device->SetMaskFile(m_options->MaskFile().c_str());
            }
            const char* op = m_strOperation.c_str();
            if (IsMDRInst(op) != 0 && IsMDRInst(op) != 1) {
                DisplayMessage(m_context, std::string(kStart) + "This Operation is not supported in this Version.\r\n"
                                                                "Check configuration setup: Unsuccessful.\r\n");
                return 0;
            }
            if (m_strDataFile.empty() && name != "JTAG-NOP" && Text(device->GetFamily()) != "Custom" &&
                !RunsWithoutDataFile(op)) {
                DisplayMessage(m_context, kStart);
                Report("\r\n\tPlease Enter the Data File.\r\n");
                DisplayMessage(m_context, kUnsuccessful);
                return 0;
            }
        }
        XcfProjectOption* o = Project()->GetOptions();
        // The flash behind an FPGA loader is reached through the loader: the
        // chain holds no device of its name to verify.
        if (!ieee1532 && kestrad::IsFlashProgrammerDevice(device)) {
            m_bDisableCheckConfig = true;
            o->SetDisableCheckConfig(true);
        }
        if (IsNarvFamily(device->GetFamily())) {
            m_bParityCheck = false;
            o->SetParityCheck(0);
        }
        if (m_strAccessMode == "SERIAL") {
            m_bDisableCheckConfig = true;
            o->SetDisableCheckConfig(true);
            m_bQORENConnected = true;
            m_nQORENState = 1;
        }
    }
    if (m_hardware && Project()) {
        // The project's pins drive the unit's supply switch, and the chain in
        // the socket answers only with its supply on: the cable comes up and
        // the supply on only once every device, data-file and key step has
        // passed, so that no box or question of the check waits with the
        // socket powered.
        m_engine->m_cableAfterDeviceSteps = [this] {
            if (m_hardware->InitCable(true) >= 1)
                return true;
            fnDisableNTDriver();
            return false;
        };
        m_engine->m_beforeBoardCheck = [this] { m_hardware->SwitchVcc(true); };
    }
    const int rc = m_engine->CheckConfiguration() >= 1 ? 1 : 0;
    m_engine->m_cableAfterDeviceSteps = nullptr;
    m_engine->m_beforeBoardCheck = nullptr;
    TakeCheckedDataFile(device);
    return rc;
}

void CDeviceSetupPanel::TakeCheckedDataFile(XcfChainDev* device)
{
    if (!device || Text(device->GetName()) == "JTAG-ISC" || Text(device->GetFamily()) == "IEEE 1532")
        return;
    // A bitstream converted under a new name is the panel's data file from now on.
    const std::string file = Text(device->GetFile());
    if (file != m_strDataFile) {
        m_strDataFile = file;
        m_view[kestrad::kDataFile].text = file;
    }
    // The secured operation a JEDEC file asks for is the panel's, and the
    // list shows it when it offers it.
    const std::string operation = Text(device->GetOperation());
    if (!operation.empty() && operation != m_strOperation) {
        m_strOperation = operation;
        for (std::size_t i = 0; i < m_view.operations.entries.size(); ++i)
            if (m_view.operations.entries[i] == operation)
                m_view.operations.selected = static_cast<int>(i);
    }
}
