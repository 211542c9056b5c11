#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bsdl/BsdlRecords.h"
#include "widgets/models/PinGridModel.h"

class BScanParser;
class BScanPinMap;
class XcfChainDev;

namespace tarkon {
struct ShellContext;
}

namespace iovector {

// The I/O vector editor's two forms: the modal dialog of the device
// information dialogs, and the page of the capture sheet or of the
// bitstream options dialog.
enum class Form { kDialog, kPage };

// The I/O vector editor without its window: the pin-state grid built from a
// device's BSDL file (or an .iov file), each pin's state from the BSDL
// reader's values, and Apply, which turns the states into the boundary
// register's data and mask bits with the LVDS pairs, writes an .iov or a
// one-statement SVF file, or (page) the vector texts of the device.
class IoVectorModel {
public:
    IoVectorModel(tarkon::ShellContext& context, Form form);
    ~IoVectorModel();
    IoVectorModel(const IoVectorModel&) = delete;
    IoVectorModel& operator=(const IoVectorModel&) = delete;

    // What the caller sets before the editor starts.
    std::string m_strBsdlFile;
    std::string m_strVectorFile;
    std::string m_strIOState;
    int m_nPackagePins = 0; // 0: the package's pin count is not known
    int m_nPreloadMode = 0;  // 0 all low, 1 all high, 2 the BSDL's, 3 the vector below
    std::vector<unsigned char> m_aPreloadBits; // mode 3: one byte (0 or 1) per cell
    std::vector<unsigned char> m_aPreloadMask;
    int m_nBitLength = 0;
    bool m_bAppend = false;
    // Page.
    XcfChainDev* m_pDevice = nullptr;
    std::string m_strLockedPort;
    std::string m_strLockedLevel;

    // Results after Apply.
    std::vector<unsigned char> m_aBits; // packed: cell i is bit 0x80 >> (i % 8) of byte i / 8
    std::vector<unsigned char> m_aMask;
    std::string m_strLvds;
    std::vector<CDifferentialPair> m_aLvdsPairs;
    std::string m_strDataText; // page without a device
    std::string m_strMaskText;
    int m_nPinCount = 0;

    enum class Start { kReady, kFailed, kNoBsdl };
    // The grid from the .iov file or the BSDL file; kFailed after a
    // reported failure, kNoBsdl (page, nothing said) without a BSDL file.
    Start InitVectorSet();
    // Apply: false when a file cannot be written (the editor stays open).
    bool Apply();
    // Save As: the path the user chose and whether the SVF type was; false
    // when the user kept an existing file.
    bool SaveAs(const std::string& chosen, bool svfType);

    widgets::PinGridModel& Grid() { return m_grid; }
    const widgets::PinGridModel& Grid() const { return m_grid; }
    bool GridFromFile() const { return m_fromFile; }
    // The legend that explains X as the BSDL default (else: leave alone).
    bool LegendShowsDefault() const;

    // The pin under a cell for tooltips and menus; empty off the pins.
    std::string PinDescription(int column, int row) const;
    // The label a special cell shows (its port in upper case, at most 4
    // characters when longer than 5).
    std::string PortLabel(int column, int row) const;

    // The SVF statement of a register (bits packed as above).
    static std::string SvfStatement(const std::vector<unsigned char>& bits, int length);
    // "0x" and two digits a byte, cell 0 the lowest bit.
    static std::string VectorText(const std::vector<unsigned char>& bits, int length);

private:
    void Fail(const char* dialogText, const char* pageText = nullptr);
    bool BuildGrid();
    std::uint8_t CellState(int port) const;
    int PortAt(int column, int row) const;
    void ApplyPort(int port, std::uint8_t state);
    void Drive(int port, std::uint8_t state);
    bool WriteIov();
    bool WriteSvf();
    void MakeVectorTexts();

    tarkon::ShellContext& m_context;
    Form m_form;
    widgets::PinGridModel m_grid;
    std::unique_ptr<BScanParser> m_pBsdlParser;
    std::unique_ptr<BScanParser> m_pMaskParser;
    BScanPinMap* m_pinMap = nullptr;
    BScanPinMap* m_maskMap = nullptr;
    bool m_fromFile = false;
    bool m_preload = false;
};

} // namespace iovector
