// The tester vectors of a legacy ZEV chain: its JEDEC files packed into one
// stream, written as a TKE 1.0 file and rendered by the TKE player.

#include <cstdio>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "converters/qord2i/qorD2i.h"
#include "dataconv/jedec/JedCodec.h"
#include "programs/tarkon/generators/ate/GenerateATE.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"
#include "tkprocessor/TKProcessor.h"

using svfgen::Equal;
using svfgen::Str;

namespace {

// These operations report something read from the device, which tester vectors have no way to
// return.
bool ReadsBack(const char* op)
{
    return IsCalculateChecksumInst(op) || IsCalculateDataCRCInst(op) || IsReadandSaveInst(op) || IsDisplayIDInst(op) ||
           IsDisplayUSERCODEInst(op) || IsReadDONEInst(op) || IsReadInst(op) || IsProgramDONEInst(op) ||
           IsControlRegisterInst(op) || IsEraseDONEInst(op);
}

// The refusal text of a device, or "" when the chain may carry it.
std::string Refusal(const XcfChainDev* device)
{
    // The tests run in order and the first match gives the text. "JTAG-SVF" and "JTAG-STAPL"
    // entries, and devices that IsBypassDevice reports for 1 or 2, may still stand in the chain if
    // their operation is a bypass.
    const std::string operation = Str(device->GetOperation());
    const char* op = operation.c_str();
    const std::string head = "\r\nDevice" + std::to_string(device->GetPos());
    const std::string tail = std::string(Str(device->GetName())) + " Operation " + operation + " is not supported.\r\n";
    if (ReadsBack(op))
        return head + ": " + tail;
    if ((Equal(device->GetName(), "JTAG-SVF") || Equal(device->GetName(), "JTAG-STAPL")) && !IsBypassInst(op))
        return head + " : " + tail;
    if ((IsBypassDevice(device, 1) || IsBypassDevice(device, 2)) && !IsBypassInst(op))
        return head + ": " + tail;
    if (operation == "Process SVF")
        return head + ": " + tail;
    return "";
}

} // namespace

// Makes the vectors in three stages, each fed by the file of the one before: a list of devices and
// JEDEC files, the packed TKE file, then the vectors. Every failure comes back as a negative code
// or one of the class's own.
int CGenerateATEDlg::LegacyChain(const XcfChain& chain, const std::string& vectorFile)
{
    // All devices are checked before the first file is written, so a refusal leaves nothing to
    // remove.
    for (int d = 0; d < chain.GetDeviceCount(); ++d) {
        if (const std::string refusal = Refusal(chain.GetDevice(d)); !refusal.empty()) {
            DisplayMessage(m_context, refusal);
            return kRefusedDevice;
        }
    }
    DisplayMessage(m_context, "\r\nZEV Chain: Generate ATE File Operation: Start\r\n");
    const std::string list = TempPath("STREAM.qor");
    const std::string tke = TempPath("STREAM.tke");
    std::FILE* out = svfgen::OpenForWriting(list, "wb");
    if (out == nullptr) {
        DisplayMessage(m_context, "Cannot Open File to Write\r\n");
        return kListFileFailed;
    }
    for (int d = 0; d < chain.GetDeviceCount(); ++d) {
        const XcfChainDev* device = chain.GetDevice(d);
        const char* op = device->GetOperation();
        std::string file = Str(device->GetFile());
        // A USERCODE counts only with its "0x", which is not part of it.
        const std::string text = Str(device->GetDeviceOption()->GetUSERCODE());
        // "0x1234ABCD" gives "1234ABCD". "1234ABCD" without the prefix, or "0x" alone, gives an
        // empty string, and the JEDEC file is then used unchanged.
        const std::string usercode = text.find("0x") != std::string::npos && text.size() > 2 ? text.substr(2) : "";
        if ((IsProgramInst(op) || IsProgramSecureInst(op) || IsVerifyOnlyInst(op)) && !usercode.empty() &&
            !device->GetDeviceOption()->IsOverrideUES()) {
            // The signature goes into a copy: the user's JEDEC file stays as it is.
            const std::string copy = TempPath("ues" + std::to_string(d) + ".jed");
            DeviceInfo* record = svfgen::FindRecord(m_context, device);
            // The record is tested first because WriteUESInfo is given it. On failure the list is
            // closed before it is removed.
            if (record == nullptr ||
                WriteUESInfo(file.c_str(), copy.c_str(), record, 0, usercode.c_str(), nullptr) < 0) {
                std::fclose(out);
                svfgen::RemoveFile(list);
                DisplayMessage(m_context, "\r\n\tFailed to update UES pattern.\r\n");
                return kRefused;
            }
            file = copy;
        }
        // One line for each device in chain order: name, two spaces, the packer's keyword for the
        // operation, four spaces, the file.
        const std::string line =
            std::string(Str(device->GetName())) + "  " + PackerKeyword(op) + "    " + file + "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    // The close writes out what is still buffered, so a list that could not be written in full is
    // caught before the packer reads it.
    if (std::fclose(out) != 0) {
        svfgen::RemoveFile(list);
        DisplayMessage(m_context, "Cannot Open File to Write\r\n");
        return kListFileFailed;
    }
    // Filled by pack_jedec_files and passed on to qorbinary, so the two calls belong together and
    // must run in this order.
    int lastSegment = 0, erasePulse = 0, programPulse = 0, lastDevice = 0, headerSegments = 0;
    unsigned longest = 0;
    int rc = pack_jedec_files(const_cast<char*>(list.c_str()), &lastSegment, &erasePulse, &programPulse, &lastDevice,
                              &longest, &headerSegments);
    if (rc != 0) {
        DisplayMessage(m_context, "\r\nZEV Chain: Failed in Generating the qorSTREAM.\r\n");
        svfgen::RemoveFile(list);
        return rc < 0 ? rc : kRefused;
    }
    // Takes the same list path as the packer, which is why the list is removed only after this
    // call. Any result but 0 is a failure, and a positive one becomes kRefused.
    rc = qorbinary(const_cast<char*>(list.c_str()), const_cast<char*>(tke.c_str()), lastSegment, erasePulse,
                   programPulse, lastDevice, longest, headerSegments, 1);
    svfgen::RemoveFile(list);
    if (rc != 0) {
        DisplayMessage(m_context, "\r\nZEV Chain: Failed in Generating qorSTREAM.\r\n");
        svfgen::RemoveFile(tke);
        return rc < 0 ? rc : kRefused;
    }
    int filled = 0;
    // Tells the player whether this chain shares the project with another: 1 for exactly two
    // chains, else 0.
    const int twoChains = m_pProject->GetChainCount() == 2 ? 1 : 0;
    const int played = Tarkon(tke.c_str(), kTkeModeVectors, vectorFile.c_str(), nullptr, 0, twoChains, &filled, 0,
                              tkedecode::Tke10Layout::kQorBinary, ISP_PROTOCOL);
    // The TKE file has served its purpose whether or not it played. The vector file is removed
    // only on failure, so that no incomplete one remains.
    svfgen::RemoveFile(tke);
    if (played != kTkePlayed) {
        DisplayMessage(m_context, "\r\nZEV Chain: Failed in Generating ATE Vector file.\r\n");
        svfgen::RemoveFile(vectorFile);
        return played < 0 ? played : kPlayerFailed;
    }
    return 0;
}
