#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "programs/tarkon/dialogs/selectdevice/CustomDeviceEditors.h"

class IscUserInterface;

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

// A bit string (most significant first, "1" a one, any other character a
// zero) as hexadecimal digits for a register of bits bits: a first byte of
// 1 to 4 bits gives one digit; characters after the last full byte drop.
std::string BitStringToHex(const std::string& bitString, int bits);

// The steps of opening the Custom Device Information dialog.
enum class CustomDeviceStep {
    kProgramIcon,    // the program's icon on the window
    kCompactLayout,  // the optional fields hidden
    kIrLengthRange,  // the instruction register length's spin range
    kOperationList,  // the operation list from its entries, the first chosen
    kInterfaceList,  // the "Comm :" list likewise
};

// How a program's Custom Device Information dialog opens (its steps in
// order, the spin range, the two lists' entries) and how it reads an item of
// a BSDL file: the item's value, or a text that says why there is none.
struct CustomDeviceVariant {
    std::vector<CustomDeviceStep> opening;
    int irLengthFrom = 0, irLengthTo = 1000;
    std::vector<std::string> operations, interfaces;
    std::function<std::string(const std::string& path, const std::string& item)> bsdlItem;
};
// Tarkon's.
const CustomDeviceVariant& TarkonCustomDevice();

// "Custom Device Information": a generic JTAG or in-system-programming
// device typed in or read from a BSDL file. The form copies its controls
// into fields before OnOK and shows fields after a scan.
class CustomDeviceModel {
public:
    explicit CustomDeviceModel(tarkon::ShellContext& context,
                               const CustomDeviceVariant& variant = TarkonCustomDevice())
        : m_context(context), m_variant(variant)
    {
    }

    CustomDeviceFields fields;
    static const std::vector<std::string>& Operations(); // "Bypass"
    static const std::vector<std::string>& Interfaces(); // "JTAG", "ZEV"
    const CustomDeviceVariant& Variant() const { return m_variant; }
    // The interface entry the list opens on: the device's own, so that an
    // edit keeps a ZEV device ZEV; the first for a new device.
    int InitialInterface() const;

    // The BSDL field's text changed: a name with ".bsm" or ".bsd" (any case)
    // is scanned. 1 after a scan that completed, 0 after one that stopped,
    // -1 when nothing was scanned.
    int OnUpdateBsdlFile(const std::string& text);
    // 1 on success, 0 after its message (the fields read so far stay).
    int ScanBsdlFile(const std::string& path);
    // The checks of OK in order; false after the first failure's message.
    // operationText, interfaceText: the two lists' edit texts.
    bool OnOK(const std::string& operationText, const std::string& interfaceText);

private:
    bool Fail(const std::string& text);
    tarkon::ShellContext& m_context;
    const CustomDeviceVariant& m_variant;
};

// "IEEE 1532 Device Information": a device of the family "IEEE 1532", its
// fields read from a BSDL file through the IEEE 1532 reader. Numbers cross
// the form as the texts its boxes show.
class Ieee1532DeviceModel {
public:
    explicit Ieee1532DeviceModel(tarkon::ShellContext& context);
    ~Ieee1532DeviceModel();

    Ieee1532DeviceFields fields;
    // The boxes' texts.
    struct Texts {
        std::string name, description, package, idLength, id, idMask, idInstruction, irLength;
        std::string bypassInstruction, bypassLength, bypassValue, usercodeInstruction, usercodeMask, bsdlFile;
    } texts;

    void OnInitDialog();
    // The file box's text changed: parses it when it names a new or changed
    // BSDL file. The result of the reader, or 1 when nothing was parsed.
    int OnBsdlFileChanged(const std::string& text);
    // Browse chose path: parsed even when it is the file parsed last.
    int OnBrowse(const std::string& path);
    bool OnOK();

    // The modification time as the record keeps it ("%m/%d/%y %H:%M:%S").
    static std::string FileTime(const std::string& path);

private:
    int Parse(const std::string& path);
    void ResetDefaults();
    bool Fail(const std::string& text);

    tarkon::ShellContext& m_context;
    std::unique_ptr<IscUserInterface> m_model;
};

// "Custom SPI Serial Flash Device": name, ID, vendor, density, package,
// description and sector size of a flash the database lacks.
class CustomSpiFlashModel {
public:
    explicit CustomSpiFlashModel(tarkon::ShellContext& context) : m_context(context) {}

    CustomSpiFlashFields fields;
    static const std::vector<std::string>& Vendors();
    static const std::vector<std::string>& Densities();
    static const std::vector<std::string>& SectorSizes();

    // The texts the boxes start with.
    struct Texts {
        std::string name, id, vendor, description, package, density, sectorSize;
    } texts;

    void OnInitDialog();
    bool OnOK();
    // The density text of a size code (512 "512 KBits", 513 "512 Mbits").
    static std::string DensityText(int density);

private:
    bool Fail(const std::string& text);
    tarkon::ShellContext& m_context;
};

} // namespace dialogs
