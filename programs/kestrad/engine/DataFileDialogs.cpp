// The data file's and the instruction length's file dialogs.

#include "programs/kestrad/engine/DataFileDialogs.h"

#include <cctype>

#include "base/Blanks.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceList.h"
#include "programs/kestrad/dialogs/KestradBsdlItem.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/engine/PanelText.h"
#include "programs/kestrad/engine/StaplActions.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/import/LegacyImport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace kestrad {

namespace {

constexpr const char* kLengthFailed = "Failed to read the Instruction Length.";
constexpr const char* kLengthBounds = "Instruction bit length should be within the boundary of 1 to 256.";

bool HasNoCase(const std::string& text, const char* part)
{
    return Upper(text).find(Upper(part)) != std::string::npos;
}

} // namespace

FileRequest DataFileRequest(const DataFileCase& c)
{
    FileRequest r;
    const bool hasPatterns = !c.patterns.empty();
    if (c.readAndSave) {
        r.save = true;
        r.title = "Save as Data File";
        if (c.narv) {
            r.defaultExtension = "Data File";
            r.filter = "ISC (*.isc)|*.isc||";
        } else if (HasNoCase(c.family, "BrenvokWembo")) {
            r.defaultExtension = "Read Back File";
            r.filter = "Read Back File (*.rbk;*.rbka)|*.rbk;*.rbka||";
        } else if (c.fpga && c.family.find("RAM Only") != std::string::npos) {
            r.defaultExtension = "Read Back File";
            r.filter = "Read Back File (*.rbk;*.bit;*.rbka;*.rbt)|*.rbk;*.bit;*.rbka;*.rbt||";
        } else if (hasPatterns) {
            r.defaultExtension = "Data File";
            const bool isc = c.patterns.find("*.isc") != std::string::npos;
            const bool jed = c.patterns.find("*.jed") != std::string::npos;
            r.filter = isc && jed ? "Data File (*.jed;*.isc)|*.jed;*.isc||"
                       : !isc     ? "JED (*.jed)|*.jed||"
                                  : "Data File (*.isc)|*.isc||";
        } else {
            r.defaultExtension = "JED";
            r.filter = "JED (*.jed)|*.jed||";
            r.title = "Save as  JED  File";
        }
        return r;
    }
    r.title = "Open Data File";
    if (c.burst) {
        r.defaultExtension = "Data File";
        r.filter = "Data File (*.bit;*.rbt)|*.bit;*.rbt||";
    } else if (hasPatterns) {
        r.defaultExtension = "Data File";
        r.filter = "Data File (" + c.patterns + ")|" + c.patterns + "||";
    } else {
        r.defaultExtension = "JED";
        r.filter = "JED (*.jed)|*.jed||";
        r.title = "Open  JED  File";
    }
    return r;
}

int IrLengthOfBsdlValue(const std::string& value, std::string& message)
{
    const std::string text(bkit::TrimSpace(value));
    // The reader's own error texts name the item, the file or the syntax.
    if (text.find("INSTRUCTION_LENGTH") != std::string::npos || text.find("File") != std::string::npos ||
        text.find("Syntax") != std::string::npos) {
        message = text;
        return -1;
    }
    bool digits = !text.empty();
    for (char c : text)
        digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (!digits) {
        message = kLengthFailed;
        return -1;
    }
    // More digits than any length has are out of bounds, not a wrapped number.
    const int length = text.size() > 6 ? 0 : std::stoi(text);
    if (length < 1 || length > 256) {
        message = kLengthBounds;
        return -1;
    }
    return length;
}

} // namespace kestrad

using kestrad::Framed;

void CDeviceSetupPanel::BrowseDataFile()
{
    using namespace kestrad;
    if (m_nVectorFileKind == 2) {
        BrowseStaplFile();
        return;
    }
    FileRequest request;
    if (m_nVectorFileKind == 1) {
        request.defaultExtension = "SVF";
        request.filter = "SVF (*.svf)|*.svf|ALL (*.*)|*.*||";
        request.title = "Open  SVF  File";
    } else {
        m_strOperation = m_view.operations.Selected();
        DataFileCase c;
        c.family = m_strFamily;
        const DeviceList* db = m_context.g_pDeviceList.get();
        c.patterns = db ? Text(db->GetExtensionwfamilyName(m_strFamily.c_str())) : "";
        c.readAndSave = IsReadandSaveInst(m_strOperation.c_str()) != 0;
        c.burst = IsBurstInst(m_strOperation.c_str()) != 0;
        c.narv = IsNarvFamily(m_strFamily.c_str()) != 0;
        c.fpga = IsFPGADevice(m_context, m_strFamily.c_str()) != 0;
        request = DataFileRequest(c);
    }
    const std::optional<std::string> chosen = m_ui->ChooseFile(request);
    if (!chosen)
        return;
    std::string path(bkit::TrimSpace(*chosen));
    if (m_nVectorFileKind == 1) {
        // The name is kept as chosen (never upper-cased); only a name without
        // an extension gets one.
        if (chainview::LowerExtension(path).empty())
            path += ".svf";
        // The field's own handler would read the length once more: only its
        // other effects here.
        m_view[kDataFile].text = path;
        m_strDataFile = path;
        SetModified(true);
        const int length = GetSvfIRLength(path);
        if (length < 1) {
            Report(Framed(kLengthFailed));
            return;
        }
        m_nIRLength = static_cast<unsigned>(length);
        m_view[kIrLength].text = std::to_string(length);
        return;
    }
    m_view[kDataFile].text = path;
    OnDataFileChanged();
}

void CDeviceSetupPanel::BrowseStaplFile()
{
    using namespace kestrad;
    FileRequest request;
    request.defaultExtension = "STP";
    request.filter = "STAPL (*.stp;*.jam)|*.stp;*.jam||";
    request.title = "Open  STAPL  File";
    const std::optional<std::string> chosen = m_ui->ChooseFile(request);
    if (!chosen)
        return;
    const std::string path(bkit::TrimSpace(*chosen));
    const std::string kind = chainview::LowerExtension(path);
    if (kind != ".stp" && kind != ".jam")
        return;
    m_view[kDataFile].text = path;
    OnDataFileChanged();
    const int length = GetStaplIRLength(path);
    if (length > 0) {
        m_nIRLength = static_cast<unsigned>(length);
        m_view[kIrLength].text = std::to_string(length);
    } else {
        Report("Failed to read the Instruction Length.\r\nPlease Enter the Instruction Length for this device.\r\n");
        m_view.Enable({kIrLength, kImportButton}, true);
    }
    std::vector<std::string> actions;
    if (!ReadStaplActions(path, actions)) {
        Report("Failed to read the Action List.\r\n");
        return;
    }
    m_view.operations.entries = actions;
    m_view.operations.entries.push_back("Bypass");
    if (actions.empty()) {
        DisplayMessageBox(m_context, Format("File %s: No Action detected.", path));
        m_view.operations.selected = -1;
        return;
    }
    m_view.operations.selected = 0;
}

std::optional<std::string> CDeviceSetupPanel::ChainRequests::RequestDataFileName()
{
    kestrad::FileRequest request;
    request.save = true;
    request.title = "Save as Data File";
    request.defaultExtension = "Bistream File";
    request.filter = "Bistream File (*.bit)|*.bit||";
    return m_ui->ChooseFile(request);
}

int CDeviceSetupPanel::CheckDeviceDataFile(XcfChainDev* device)
{
    if (!device)
        return -1;
    const int rc = m_chain->CheckDataFile(device, kestrad::CheckTexts().data);
    TakeCheckedDataFile(device);
    if (rc < 0)
        return rc;
    const std::string file = kestrad::Text(device->GetFile());
    m_strDataFileTime = tarkon::DataFileTimeText(file);
    unsigned long checksum = 0;
    m_strDataFileChecksum.clear();
    if (chainview::KindOfDataFile(file) == chainview::DataFileKind::Jedec &&
        Jedec_read_Checksum(file.c_str(), checksum) >= 0) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%04lX", checksum);
        m_strDataFileChecksum = text;
    }
    return rc;
}

void CDeviceSetupPanel::ImportIRLength()
{
    using namespace kestrad;
    FileRequest request;
    request.defaultExtension = "BSM";
    request.filter = "BSM (*.bsm)|*.bsm|BSD (*.bsd)|*.bsd|SVF (*.svf)|*.svf|ALL (*.*)|*.*||";
    request.title = "Open  BSM,BSD or SVF File";
    const std::optional<std::string> chosen = m_ui->ChooseFile(request);
    if (!chosen)
        return;
    const std::string path(bkit::TrimSpace(*chosen));
    int length = 0;
    std::string message;
    if (chainview::LowerExtension(path) == ".svf") {
        length = GetSvfIRLength(path);
        if (length <= 0) {
            Report(Framed(kLengthFailed));
            return;
        }
        if (length > 256)
            length = -1, message = kLengthBounds;
    } else {
        length = IrLengthOfBsdlValue(kestrad::GetBsdlAttribute(path, "INSTRUCTION_LENGTH"), message);
    }
    if (length < 0) {
        Report(Framed(message));
        return;
    }
    TakeIRLength(static_cast<unsigned>(length));
}
