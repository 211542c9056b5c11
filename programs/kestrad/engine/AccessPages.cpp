// The access-mode pages on the panel: the option list a device gets, and
// the operation list each mode offers.

#include "base/Blanks.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashDevice.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/kestrad/engine/AccessModes.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/engine/PanelText.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using kestrad::Text;

namespace {

// Turns the device name on the panel into its access options and operations, and copies the choice
// into the project. BuildAccessOptions, ChooseFirstAccessMode and OnAccessOptionChanged settle on
// a mode and pass it to RunAccessPage, which asks a page function what the mode offers and fills
// the view. FamilyOf supplies the family and access list they work from. m_strAccessMode and
// m_strOperation carry the choice between calls, so a page can keep the current operation when it
// offers it too.
std::vector<std::string> OperationsOf(const FamilyList* family)
{
    std::vector<std::string> ops;
    for (int i = 0; family && i < family->GetOperationCount(); ++i)
        ops.push_back(Text(family->GetOperation(i)));
    return ops;
}

bool Contains(const std::vector<std::string>& list, const std::string& text)
{
    for (const std::string& s : list)
        if (s == text)
            return true;
    return false;
}

} // namespace

// Besides its result this sets m_strFamily and accessList. An unknown device or a missing database
// gives null and leaves both as they were, so m_strFamily may then still name an earlier device's
// family.
const FamilyList* CDeviceSetupPanel::FamilyOf(std::string& accessList)
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    const DeviceInfo* info = db ? db->GetDeviceWithCodeName(m_strDeviceName.c_str()) : nullptr;
    if (!info)
        return nullptr;
    m_strFamily = Text(info->GetFamily());
    accessList = Text(info->GetAccess());
    return db->GetFamily(m_strFamily.c_str());
}

const XcfFlashDevice* CDeviceSetupPanel::LoaderFlash() const
{
    const XcfChainDev* device = ProjectDevice();
    const XcfFPGALoader* loader = device ? device->GetFPGALoader() : nullptr;
    return loader ? loader->GetFlashDeviceInfo() : nullptr;
}

void CDeviceSetupPanel::RunAccessPage(const std::string& mode)
{
    using namespace kestrad;
    // The mode is stored before the lookups below, so it stays set even when the device is unknown
    // or the mode has no page for it.
    m_strAccessMode = mode;
    m_strDeviceName = std::string(bkit::TrimSpace(m_view[kDeviceName].text));
    // A name the database does not know has no page: the lists stay.
    const DeviceList* db = m_context.g_pDeviceList.get();
    if (!db || !db->GetDeviceWithCodeName(m_strDeviceName.c_str()))
        return;
    std::string list;
    const FamilyList* family = FamilyOf(list);
    const bool extra =
        mode == "Adaptive" || mode == "Byte-wide" || mode == "SECURITY" || mode == "SECKEYS" || mode == "SECPRODUCT";
    const XcfFlashDevice* flash = LoaderFlash();
    AccessPage page;
    // A loader flash mode with no flash behind the device gets a default page, whose found is
    // false, so the lists and the project stay untouched.
    if (IsLoaderFlashMode(mode))
        page = flash ? LoaderFlashPageFor(mode, OperationsOf(family), !Text(flash->GetReadBackFile()).empty())
                     : AccessPage{};
    else if (extra)
        page = ExtraPageFor(mode, list, OperationsOf(family), IsJuvo2Family(m_strFamily.c_str()) != 0);
    else
        page = PageFor(mode, list, OperationsOf(family));
    if (!page.found)
        return;
    // An operation of another security page moves to that page.
    if (mode == "SECURITY" && !Contains(page.operations, m_strOperation)) {
        // Key words are tested before "Option", so an operation holding both goes to SECKEYS. The
        // nested call cannot redirect again, because only SECURITY does, and it fills the view and
        // the project itself; going on here would overwrite them with the SECURITY page.
        if (chainview::HasAny(m_strOperation, {"Key", "Feature", "Manufacturing", "Hashing"})) {
            RunAccessPage("SECKEYS");
            return;
        }
        if (chainview::Has(m_strOperation, "Option")) {
            RunAccessPage("SECPRODUCT");
            return;
        }
    }
    m_view.Show({kAccessGroup, kAccessList}, true);
    m_view.accessModes.Select(page.entry);
    if (m_view.accessModes.selected < 0 && !page.fallbackEntry.empty())
        m_view.accessModes.Select(page.fallbackEntry);
    if (m_view.accessModes.selected < 0 && !m_view.accessModes.entries.empty())
        m_view.accessModes.selected = 0;
    m_view.operations.entries = page.operations;
    m_view.operations.Select(m_strOperation);
    if (m_view.operations.selected < 0) {
        // The highlighted entry and m_strOperation can part here. With operations A and B, default
        // B and an unlisted panel operation C, A is highlighted while m_strOperation becomes B.
        // Without a project device it stays B; with one, the block below takes the selected A,
        // unless defaultShown has moved the selection to B.
        m_view.operations.selected = page.operations.empty() ? -1 : 0;
        if (!page.defaultOperation.empty())
            m_strOperation = page.defaultOperation;
        if (page.defaultShown) {
            // The list shows the default: it is the entry chosen, and so the
            // operation the project takes below.
            m_view[kOperationList].text = page.defaultOperation;
            m_view.operations.Select(page.defaultOperation);
            if (m_view.operations.selected < 0)
                m_view.operations.selected = page.operations.empty() ? -1 : 0;
        }
    }
    XcfProject* project = Project();
    if (project && project->GetChainCount() > 0 && project->GetChain(0)->GetDeviceCount() > 0) {
        XcfChainDev* device = project->GetChain(0)->GetDevice(0);
        device->GetDeviceOption()->SetAccessMode(mode.c_str());
        if (!m_view.operations.Selected().empty())
            m_strOperation = m_view.operations.Selected();
        device->SetOperation(m_strOperation.c_str());
        SetModified(true);
    }
}

void CDeviceSetupPanel::OnAccessOptionChanged()
{
    using namespace kestrad;
    if (m_view.accessModes.selected < 0)
        return;
    // Hidden first, so that an entry outside security leaves no button from an earlier one; the
    // security entries bring it back at the end if their operation needs a key.
    m_view.Show({kKeyButton}, false);
    const std::string mode = ModeOfOptionEntry(m_view.accessModes.Selected());
    if (mode.empty())
        return;
    const bool security = mode == "SECURITY" || mode == "SECKEYS" || mode == "SECPRODUCT";
    // The security entries start without an operation, all but the plain
    // "Advanced Security".
    if (security && m_view.accessModes.Selected() != "Advanced Security")
        m_strOperation.clear();
    // A cleared operation holds none of the words that move SECURITY to another page, so the
    // chosen page is the one shown. "Advanced Security" keeps its operation and may still be
    // moved.
    RunAccessPage(mode);
    if (!m_view.operations.entries.empty() && m_view.operations.selected < 0)
        m_view.operations.selected = 0;
    if (security)
        ShowKeyButtonFor(m_view.operations.Selected());
}

void CDeviceSetupPanel::ShowKeyButtonFor(const std::string& operation)
{
    kestrad::ControlState& key = m_view[kestrad::kKeyButton];
    key.shown = false;
    // An operation that needs both kinds of key gets the encryption button, since that test comes
    // first.
    if (IsOperationNeedEncryptKey(operation.c_str())) {
        key.shown = true;
        key.text = "Security Key...";
    } else if ((IsDunorFamily(m_strFamily.c_str()) || IsJuvo2Family(m_strFamily.c_str())) &&
               IsOperationNeedFlashProtect(operation.c_str())) {
        key.shown = true;
        key.text = "Protection Key...";
    }
}

// Tries three sources in turn: the family's own control list, the options known for the access
// list, and last the plain operation list without access modes. The first that applies decides.
void CDeviceSetupPanel::BuildAccessOptions(bool loaderFlash)
{
    using namespace kestrad;
    std::string list;
    const FamilyList* family = FamilyOf(list);
    const std::vector<std::string> ops = OperationsOf(family);
    if (family && !family->GetListProgrammingModeControl().empty()) {
        const std::vector<std::string>& control = family->GetListProgrammingModeControl();
        // A loader flash mode kept from an earlier project would have no flash to work on, so it
        // gives way to the control list's first mode.
        if (!loaderFlash && IsLoaderFlashMode(m_strAccessMode))
            m_strAccessMode.clear();
        if (m_strAccessMode.empty())
            m_strAccessMode = control.front();
        m_view.Show({kAccessGroup, kAccessList}, true);
        m_view.accessModes.entries =
            ControlEntries(control, IsJuvo2Family(m_strFamily.c_str()) != 0, loaderFlash);
        m_view.accessModes.selected = m_view.accessModes.entries.empty() ? -1 : 0;
        RunAccessPage(m_strAccessMode);
        // RunAccessPage may return without touching the lists when the mode has no page, so the
        // selection is settled again for whatever entries stand.
        m_view.operations.Select(m_strOperation);
        if (m_view.operations.selected < 0 && !m_view.operations.entries.empty())
            m_view.operations.selected = 0;
        return;
    }
    const AccessOptions options = OptionsFor(list, ops);
    if (options.found) {
        if (m_strAccessMode.empty())
            m_strAccessMode = options.startMode;
        m_view.Show({kAccessGroup, kAccessList}, true);
        m_view.accessModes.entries = options.entries;
        m_view.accessModes.selected = options.selectFirst ? 0 : -1;
        if (Contains(options.pageModes, m_strAccessMode))
            RunAccessPage(m_strAccessMode);
        if (options.selectFirst) {
            m_view.operations.Select(m_strOperation);
            if (m_view.operations.selected < 0 && !m_view.operations.entries.empty())
                m_view.operations.selected = 0;
        }
        return;
    }
    // A leftover mode would be taken up by the next device that has options, since only an empty
    // mode is replaced by a start mode.
    m_strAccessMode.clear();
    m_view.Show({kAccessGroup, kAccessList}, false);
    m_view.accessModes = {};
    m_view.operations.entries.clear();
    if (m_strFamily == "Custom" || m_strDeviceName == "JTAG-NOP") {
        m_view.operations.entries = {"Bypass"};
    } else {
        // A flash programmer's operations are all SPI flash ones: the filter
        // that keeps them from other devices would leave it none.
        const bool flashProgrammer = ::IsFlashProgrammerName(m_strDeviceName.c_str());
        for (const std::string& op : ops)
            if (!op.empty() && (flashProgrammer || PassesOperationFilter(op)))
                m_view.operations.entries.push_back(op);
    }
    m_view.operations.selected = m_view.operations.entries.empty() ? -1 : 0;
}

bool CDeviceSetupPanel::ChooseFirstAccessMode()
{
    using namespace kestrad;
    std::string list;
    const FamilyList* family = FamilyOf(list);
    if (!family || family->GetOperationCount() == 0)
        return false;
    const FirstMode first = FirstModeFor(list, Text(family->GetOperation(0)));
    // Another list keeps the mode, and setting the panel up again gives it
    // the lists it already has.
    if (!first.listed)
        return false;
    m_view.Show({kAccessGroup, kAccessList}, true);
    if (!first.mode.empty())
        m_strAccessMode = first.mode;
    // RunAccessPage stores its argument as the access mode, so where both are given the page's
    // name replaces first.mode.
    if (!first.page.empty()) {
        RunAccessPage(first.page);
    } else {
        m_view.operations.entries.clear();
        for (const std::string& op : OperationsOf(family))
            if (!op.empty() && !chainview::Has(op, first.without.c_str()) && PassesOperationFilter(op))
                m_view.operations.entries.push_back(op);
    }
    // Puts the highlight on the first entry whatever the page selected; m_strOperation is not
    // changed with it.
    m_view.operations.selected = m_view.operations.entries.empty() ? -1 : 0;
    return true;
}
