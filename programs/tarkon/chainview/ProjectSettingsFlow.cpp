/*
 * Runs the project-level commands of the chain view: the settings, the switch between TURBO and
 * SEQUENTIAL, the repetition counts and the cable lock delay. The commands that open a dialog fill
 * a local struct, hand it to m_editors and write back only when kEditorOk returns.
 * OnProjectSettings branches on the stored program mode: serial modes get a small dialog, the
 * others the full one with a picture of the chain. The full path may replace m_pProject by a copy
 * of a saved project, so the dialog's values are written last, into whichever project remains.
 * Members such as m_strProgramMode mirror the project's options and are updated together with
 * them.
 */
#include <string>

#include "base/JtagLengths.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/chainview/DeviceEditors.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace chainview {

namespace {

// Texts for the project's setters: at most 499 characters.
std::string Option(const std::string& t)
{
    // Longer text is cut, not refused: 600 characters become the first 499, while shorter or empty
    // text passes unchanged.
    return t.substr(0, 499);
}

// Chooses the dialog in OnProjectSettings. The comparison is exact, so a mode spelled differently
// gets the full dialog. I2C counts here but not in IsSlaveSpiAccess.
bool IsSerialMode(const std::string& mode)
{
    return mode == "SERIAL" || mode == "Slave SPI Interface Programming" || mode == "SSPI Flash Programming" ||
           mode == "SSPI2 Flash Programming" || mode == "I2C Interface Programming";
}

bool IsSlaveSpiAccess(const std::string& mode)
{
    return mode == "Slave SPI Interface Programming" || mode == "SSPI Flash Programming" ||
           mode == "SSPI2 Flash Programming";
}

// The serial-mode dialog's access text: the first serial or slave-SPI
// device of each JTAG chain, the last chain's winning.
std::string SerialAccess(const XcfProject& project)
{
    // Stays empty if no JTAG chain holds a SERIAL or slave-SPI device; a project with nothing but
    // I2C devices ends that way.
    std::string access;
    // The breaks below leave the device loop but not this one. With SERIAL found in the first
    // chain and slave SPI in the second, the result is the slave-SPI text; a later chain without a
    // match leaves the earlier text standing.
    for (int c = 0; c < project.GetChainCount(); ++c) {
        const XcfChain* chain = project.GetChain(c);
        if (Text(chain->GetComm()) != "JTAG")
            continue;
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            const XcfChainDev* device = chain->GetDevice(d);
            const std::string mode = Text(device->GetDeviceOption()->GetAccessMode());
            if (mode == "SERIAL") {
                access = "SERIAL";
                break;
            }
            if (IsSlaveSpiAccess(mode)) {
                access = IsJuvo2Family(device->GetFamily()) ? "Juvo2 Slave SPI" : "Slave SPI";
                break;
            }
        }
    }
    return access;
}

// The Project Settings dialog's picture of the chain.
void ChainPicture(const XcfProject& project, const DeviceList* db, ProjectSettingsFields& dialog)
{
    // Two chains need no further detail: the counts and the access text keep the values the
    // caller's struct started with.
    if (project.GetChainCount() == 2) {
        dialog.chainKind = 2;
        return;
    }
    for (int c = 0; c < project.GetChainCount(); ++c) {
        const XcfChain* chain = project.GetChain(c);
        if (Text(chain->GetComm()) == "ZEV") {
            dialog.chainKind = 0;
            continue;
        }
        dialog.chainKind = 1;
        dialog.deviceCount = chain->GetDeviceCount();
        // The vendor count has a loop of its own because the next loop stops at the first device
        // with a known access and would miss those behind it.
        for (int d = 0; d < chain->GetDeviceCount(); ++d)
            if (Text(chain->GetDevice(d)->GetVendor()) == "Pelmor")
                ++dialog.pelmorCount;
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            const XcfChainDev* device = chain->GetDevice(d);
            // Without a device list, or for a name it doesn't know, info is null and the device's
            // own access mode decides alone.
            const DeviceInfo* info = db ? db->GetDeviceWithCodeName(device->GetName()) : nullptr;
            const std::string mode = Text(device->GetDeviceOption()->GetAccessMode());
            std::string access;
            // The database record is asked first, so a JTAG/BYTEWIDE device set to "JTAG" shows as
            // "Byte-wide". BURST is shown as "JTAG"; the remaining listed modes keep their own
            // names.
            if (info && Text(info->GetAccess()) == "JTAG/BYTEWIDE")
                access = "Byte-wide";
            else if (mode == "SERIAL" || mode == "JTAG")
                access = mode;
            else if (mode == "BURST")
                access = "JTAG";
            else if (mode == "SECURITY" || mode == "SECKEYS" || mode == "SECPRODUCT" || IsSlaveSpiAccess(mode) ||
                     mode == "I2C Interface Programming")
                access = mode;
            // An unlisted mode leaves the text empty and the search goes on: an unlisted mode
            // followed by BURST gives "JTAG".
            if (!access.empty()) {
                dialog.access = access;
                break;
            }
        }
    }
}

} // namespace

bool CMyListView::OnUpdateProjectSettings() const
{
    return m_pProject && m_strCableType != "NARV Serial";
}

void CMyListView::OnProjectSettings()
{
    // The enabling rule is checked again here, so calling the handler while the command is
    // disabled has no effect. It also guarantees a project for the dereference below.
    if (!OnUpdateProjectSettings() || !m_editors)
        return;
    XcfProjectOption* options = m_pProject->GetOptions();
    m_strProgramMode = Text(options->GetProgramMode());

    // The serial path ends in its own return, so it never touches the backup project, the bypass
    // instructions or the operation override.
    if (IsSerialMode(m_strProgramMode)) {
        SerialModeFields serial;
        serial.comment = m_pProject->GetComment();
        serial.tckDelay = options->GetTCKDelay();
        serial.continueOnError = options->IsContinueOnError();
        serial.access = SerialAccess(*m_pProject);
        if (m_editors->RunSerialMode(serial) != kEditorOk)
            return;
        m_strComment = Option(serial.comment);
        m_pProject->SetComment(m_strComment.c_str());
        // The delay is narrowed to 16 bits once, and the project is given this narrowed value, so
        // the shared state and the project agree.
        m_state.g_wTCKDelay = static_cast<std::uint16_t>(serial.tckDelay);
        m_bContinueOnError = serial.continueOnError;
        options->SetContinueOnError(m_bContinueOnError);
        options->SetTCKDelay(m_state.g_wTCKDelay);
        FinishChange(-1);
        return;
    }

    ProjectSettingsFields dialog;
    dialog.comment = m_pProject->GetComment();
    dialog.processMode = m_strProgramMode;
    dialog.processType = Text(options->GetProcessType());
    dialog.operationOverride = Text(options->GetOperationOverride());
    dialog.startTap = Text(options->GetStartTAP());
    dialog.endTap = Text(options->GetEndTAP());
    dialog.avoidTlr = options->IsAvoidTLR();
    dialog.continueOnError = options->IsContinueOnError();
    dialog.disableCheckConfig = options->GetDisableCheckConfig();
    dialog.sequentialEnable = options->GetSequentialEnableDisable();
    dialog.verifyUsercode = options->GetVerifyUsercode();
    dialog.tckDelay = options->GetTCKDelay();
    dialog.deglitch = options->IsDeGlitch();
    dialog.parityCheck = options->GetParityCheck();

    // The chain as it was before the contention-reduction bypass applies.
    delete m_pBackupProject;
    // The pointer must be null when no new backup is made, because the code after the dialog takes
    // a non-null pointer as a usable backup and would copy a deleted project.
    m_pBackupProject = nullptr;
    // The stored options decide this, not the coming choice. With deglitch 1 and sequential 0
    // there is no backup, and turning either setting round in the dialog leads to the rebuilding
    // loop below.
    if (!options->IsDeGlitch() || options->GetSequentialEnableDisable())
        m_pBackupProject = new XcfProject(m_pProject);

    const DeviceList* db = m_context.g_pDeviceList.get();
    ChainPicture(*m_pProject, db, dialog);
    // Cancelling leaves the project's options as they were, although the backup above has already
    // been renewed.
    if (m_editors->RunProjectSettings(dialog) != kEditorOk)
        return;

    m_bDeglitch = dialog.deglitch;
    // Now the new choice counts. Deglitch on with sequential off skips this block, and the
    // devices' bypass instructions stay as they are.
    if (!m_bDeglitch || dialog.sequentialEnable) {
        if (m_pBackupProject) {
            // ReleaseRunTimeData comes before the delete, while the old project still exists; the
            // reload further down keeps the same order.
            ReleaseRunTimeData();
            delete m_pProject;
            m_pProject = new XcfProject(m_pBackupProject);
            delete m_pBackupProject;
            m_pBackupProject = nullptr;
        } else {
            // Without a backup to return to, the bypass instructions are rebuilt device by device,
            // except where IsBypassDevice already holds.
            for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
                XcfChain* chain = m_pProject->GetChain(c);
                for (int d = 0; d < chain->GetDeviceCount(); ++d) {
                    XcfChainDev* device = chain->GetDevice(d);
                    if (IsBypassDevice(device, 6))
                        continue;
                    XcfDevBypass* bypass = device->GetByPass();
                    const char* familyInstr = db ? db->GetBypassInstwfamilyName(device->GetFamily()) : nullptr;
                    std::string instruction;
                    // The family's instruction needs a device list, a non-empty entry and an
                    // operation that is not itself a bypass. Otherwise the instruction is all ones
                    // over the device's length: 8 gives "11111111".
                    if (familyInstr && *familyInstr && !IsBypassInst(device->GetOperation())) {
                        instruction = familyInstr;
                    } else {
                        // A length no device has builds nothing.
                        const int length = bypass->GetInstrLen();
                        // The length is tested before the cast, since a negative int would turn
                        // into a huge size_t and make assign throw.
                        instruction.assign(bkit::IsInstructionLength(length) ? static_cast<std::size_t>(length) : 0,
                                           '1');
                    }
                    bypass->SetInstr(instruction.data());
                    SetShortBypass(bypass, device->GetFamily());
                }
            }
        }
    }

    // m_strOperationOverride still holds the previous override here; assigning it earlier would
    // make this condition false for good. The question comes last, so it is asked only when an
    // override is being removed and a saved project exists.
    if (dialog.operationOverride == "No Override" && m_strOperationOverride != "No Override" && m_pPreOverrideProject &&
        DisplayYesNoBox(m_context, "Do you want to reload the original setup?")) {
        ReleaseRunTimeData();
        delete m_pProject;
        // The saved project is copied, not handed over, so it remains available for another
        // reload.
        m_pProject = new XcfProject(m_pPreOverrideProject);
    }

    // Fetched again because the project may have been replaced twice above, which leaves the
    // earlier pointer dangling. Setters run before this point would also be lost with the deleted
    // project.
    options = m_pProject->GetOptions();
    m_strOperationOverride = Option(dialog.operationOverride);
    options->SetOperationOverride(m_strOperationOverride.c_str());
    m_strComment = Option(dialog.comment);
    m_pProject->SetComment(m_strComment.c_str());
    m_strProgramMode = Option(dialog.processMode);
    options->SetProgramMode(m_strProgramMode.c_str());
    m_strProcessType = Option(dialog.processType);
    options->SetProcessType(m_strProcessType.c_str());
    m_strStartTAP = Option(dialog.startTap);
    options->SetStartTAP(m_strStartTAP.c_str());
    m_strEndTAP = Option(dialog.endTap);
    options->SetEndTAP(m_strEndTAP.c_str());
    m_bAvoidTLR = dialog.avoidTlr;
    options->SetAvoidTLR(m_bAvoidTLR);
    m_bContinueOnError = dialog.continueOnError;
    options->SetContinueOnError(m_bContinueOnError);
    m_bDisableCheckConfig = dialog.disableCheckConfig;
    options->SetDisableCheckConfig(m_bDisableCheckConfig);
    m_bSequentialEnable = dialog.sequentialEnable;
    options->SetSequentialEnableDisable(m_bSequentialEnable);
    m_bVerifyUsercode = dialog.verifyUsercode;
    options->SetVerifyUsercode(m_bVerifyUsercode);
    // The dialog hands the parity check back as it was given.
    m_bParityCheck = dialog.parityCheck != 0;
    // Stored as 0 or 1: a value of 2 read from the project goes back as 1.
    options->SetParityCheck(m_bParityCheck ? 1 : 0);
    m_state.g_wTCKDelay = static_cast<std::uint16_t>(dialog.tckDelay);
    options->SetTCKDelay(m_state.g_wTCKDelay);
    options->SetDeglitch(dialog.deglitch);
    FinishChange(-1);
}

void CMyListView::OnToggleProcessMode()
{
    if (!m_pProject)
        return;
    XcfProjectOption* options = m_pProject->GetOptions();
    // The members are refreshed from the project first, so the switch starts from what the project
    // holds and not from an older mirror.
    m_strProgramMode = Text(options->GetProgramMode());
    m_bSequentialEnable = options->GetSequentialEnableDisable();
    m_bVerifyUsercode = options->GetVerifyUsercode();
    m_bParityCheck = options->GetParityCheck() != 0;
    const bool turbo = m_strProgramMode == "TURBO";
    // In any other mode no option is rewritten, yet FinishChange still runs.
    if (turbo || m_strProgramMode == "SEQUENTIAL") {
        m_strProgramMode = turbo ? "SEQUENTIAL" : "TURBO";
        // Leaving TURBO turns the usercode check off and entering it turns the check on. Both
        // directions set sequential 0 and deglitch 1, the pair for which OnProjectSettings makes
        // no backup.
        m_bVerifyUsercode = turbo ? 0 : 1;
        m_bSequentialEnable = 0;
        m_bDeglitch = 1;
        options->SetProgramMode(m_strProgramMode.c_str());
        options->SetVerifyUsercode(m_bVerifyUsercode);
        options->SetSequentialEnableDisable(m_bSequentialEnable);
        options->SetDeglitch(m_bDeglitch);
    }
    FinishChange(-1);
}

void CMyListView::OnRepetitiveDownload()
{
    if (!m_editors)
        return;
    RepetitiveDownloadFields dialog;
    dialog.repetitions = static_cast<unsigned long>(m_nRepeatCount);
    dialog.stopOnError = static_cast<unsigned long>(m_nStopOnErrorCount);
    // The counts are no part of the chain file: nothing is marked modified.
    constexpr unsigned long kMost = 1000000;
    // One count out of range discards both: 1000000 is accepted, but 1000001 for either leaves the
    // old pair. The limit also makes the casts to int lossless.
    if (m_editors->RunRepetitiveDownload(dialog) == kEditorOk && dialog.repetitions <= kMost &&
        dialog.stopOnError <= kMost)
        SetRepetitions(static_cast<int>(dialog.repetitions), static_cast<int>(dialog.stopOnError));
}

void CMyListView::OnCableLockDelay()
{
    if (!m_editors)
        return;
    DelayOptionFields dialog;
    dialog.milliseconds = ReadCableLockDelay();
    // This calls the overload that takes the milliseconds, not this handler again.
    if (m_editors->RunDelayOption(dialog) == kEditorOk)
        OnCableLockDelay(dialog.milliseconds);
}

} // namespace chainview
