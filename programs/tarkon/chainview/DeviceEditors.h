#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chain/IscActionList.h"
#include "programs/tarkon/chainview/ChainMixing.h"

namespace chainview {

// How a device editor closed.
enum EditorResult : int { kEditorOk = 1, kEditorCancel = 2, kEditorBack = 12323 };

// The fields of the JTAG-ISC Device Information dialog. The bypass
// instruction and register values are bit texts as the chain holds them
// (first character the most significant bit), so any length comes back as
// it went in.
struct JtagIscFields {
    // As the dialog starts when nothing is filled in: the generic device.
    std::string name = "JTAG-ISC", family = "Generic JTAG Device";
    std::string package, reference, vendor;
    std::string ioState, ioVectorFile;
    std::string bsdlFile, bsdlFileTime;
    std::string iscDataFile, iscOutputDataFile;
    std::uint32_t iscDataFileCrc = 0;
    std::uint32_t idCode = 0, idCodeMask = 0, usercodeMask = 0;
    std::uint16_t idCodeInstruction = 0, usercodeInstruction = 0;
    std::uint32_t usercode = 0;
    int preloadLength = 0;
    std::vector<std::uint8_t> preload; // (length + 7) / 8 bytes
    int irLength = 0, bypassLength = 1;
    std::string bypassInstruction, bypassValue;
    std::unique_ptr<IscActionList> actions = std::make_unique<IscActionList>();
    std::string operation;
};

// How the FPGA-loader wizard is shown: its caption, its first page's title
// and the sheet's title (empty: none).
struct FpgaLoaderSheet {
    std::string caption = "FPGA Loader";
    std::string rootTitle = "The FPGA Loader";
    std::string title;
};

// The device editors of the chain window. The Device Information dialog
// opens on the fields given (empty for a new device) and leaves the user's
// entries in them.
class DeviceEditors {
public:
    virtual ~DeviceEditors() = default;
    virtual int DeviceInformationDialog(DeviceInformation& fields) = 0;
    virtual int JtagIscDialog(JtagIscFields& fields) = 0;
    // The set-up of a flash programmer entry, written into record: the
    // FPGA-loader wizard, or the multiple flash programmer dialog.
    virtual int FpgaLoaderWizard(XcfChainDev& record) = 0;
    virtual int MultiFlashProgrammerDialog(XcfChainDev& record) = 0;
    // The wizard with the titles Edit Device gives it; an editor without
    // titles of its own shows the plain wizard.
    virtual int TitledFpgaLoaderWizard(const FpgaLoaderSheet& sheet, XcfChainDev& record)
    {
        static_cast<void>(sheet);
        return FpgaLoaderWizard(record);
    }
};

// The store of a confirmed JTAG-ISC dialog into a chain device; Add Device
// fills a new record with it too.
void StoreJtagIscFields(const JtagIscFields& fields, XcfChainDev& device);

} // namespace chainview
