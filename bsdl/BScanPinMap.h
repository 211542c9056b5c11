#pragma once

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/BObjList.h"
#include "bsdl/BBScanCell.h"
#include "bsdl/BPinNode.h"
#include "bsdl/BsdlTypes.h"

// What a BSDL file becomes once read: the entity's ports with their package
// pins and cells, the boundary register as a table of cells, and the image of
// that register as a bit array (cell n is bit 0x80 >> (n % 8) of byte n / 8,
// so the lowest cell sits in the top bit of the first byte). Callers address
// a port by its pin number, set it to drive or receive, and shift the bit
// array into the device. The map owns its ports, cells and bit array.
//
// Name lookups ignore case and change no text; stored names keep the case of
// the file.
class BScanPinMap {
public:
    BScanPinMap();
    BScanPinMap(const BScanPinMap&) = delete;
    BScanPinMap& operator=(const BScanPinMap&) = delete;
    ~BScanPinMap();

    // Appends |last - first| + 1 ports of that name and mode; the i-th gets
    // vector index i for an ascending range and n - 1 - i otherwise. Nothing
    // when a bound is negative.
    void AddNewPorts(const char* name, const char* type, int first, int last);
    // Appends count ports (nothing for a count below 1).
    void AddNewPorts(const char* name, const char* type, int count, bool ascending);
    // The k-th port (from 0, in list order) of that name gets the pin name or
    // number; nothing when there is no k-th.
    void SerialSetPinName(const char* portName, int k, const char* pinName);
    void SerialSetPinNumber(const char* portName, int k, int number);
    void SetPinNumber(const char* portName, int vectorIndex, int number);

    // Replaces the cell table by n default cells and the bit array by a
    // zeroed one; the ports forget the cells of the old table. 0, or -1 for a
    // negative n.
    int AllocateBScanCellTable(int n);
    // Fills the cell at position from one boundary-register entry, writes its
    // bit and associates it with its port: 0, or -1 (see the reader).
    int AddNewRegister(int position, const char* cellType, const char* portName, int vectorIndex,
                       const char* function, eSignal safeValue, int controlPosition, eSignal disableValue,
                       eSignal disableResult, eSignal currentValue, const char* originalPinName);

    int GetBScanLength() const { return static_cast<int>(m_cells.size()); }
    // (length + 7) / 8 bytes; null when there is no table.
    unsigned char* GetBScanBitArray() { return m_bits.empty() ? nullptr : m_bits.data(); }
    const unsigned char* GetBScanBitArray() const { return m_bits.empty() ? nullptr : m_bits.data(); }
    BBScanCell* GetBScanCellTable() { return m_cells.empty() ? nullptr : m_cells.data(); }
    BObjList* GetPinListArray() { return &m_ports; }
    int GetNumberOfPins() const { return m_ports.GetCount(); }
    // Clear every bit of the bit array; ports and cells keep their values.
    void InitBSCANBitArray();
    void ResetAllPort();

    // Makes port n receive (type in) or drive (type out) the level v and
    // writes its cells' bits: 0, a negative code from the cells, or -1 for no
    // such port.
    int setPort(int n, PortType type, eSignal v);
    // Marks the bits of port n's input, output and control cells (type and
    // mark play no part): 0 or -1.
    int setPort(int n, PortType type, eSignal v, bool mark);

    PortType GetPortType(int n);
    // 0 receiving, 1 driving, 4 when it cannot be told.
    int GetPortDirection(int n);
    eSignal GetPortValue(int n);
    bool HasBScanCell(int n);
    const char* GetPortName(int n);
    const char* GetPinName(int n);
    // The pin number of the first port with that pin name; -1 when none.
    int GetPinNumber(const char* pinName);
    int GetPinNumberwPortName(const char* portName);
    // Position of the port's first INPUT, BIDIR or BIDIR_IN cell (else its
    // first OBSERVE_ONLY cell); 0 when it has none; -1 when there is no such port.
    int GetPinIndexwPortName(const char* portName);

    // The first port with pin number n (any n of 1 or more).
    BPinNode* GetPort(int n);
    BPinNode* GetPort(const char* portName, int vectorIndex);
    BPinNode* GetPort(const char* pinName);
    // The first port of that name, whatever its vector index.
    BPinNode* GetPortwName(const char* portName);

    BBScanCell* GetBScanCell(int position);
    // The lowest-positioned cell whose pin name (or original pin name) is name.
    BBScanCell* GetBScanCell(const char* name);
    BBScanCell* GetBScanCellByOriginalName(const char* name);

    bool IsPositiveElement(int n);
    bool IsNegativeElement(int n);

    void SetIOName(const char* names);
    const char* GetIOName(int index) const;
    int GetIOTypeCount() const { return static_cast<int>(m_ioNames.size()); }
    void SetDefaultDir(const char* dir) { m_defaultDir = dir != nullptr ? dir : ""; }
    const char* GetDefaultDir() const { return m_defaultDir.c_str(); }

protected:
    int SetBit(int position, eSignal v);
    int UpdateBScanBitArray(BPinNode* port);

private:
    BPinNode* PortAt(int i) const { return static_cast<BPinNode*>(m_ports.GetAt(i)); }
    void AppendPort(const char* name, const char* type, int vectorIndex);
    // The ports of that name in list order (the index is rebuilt whenever a
    // port was added, renamed or renumbered since it was made).
    std::span<BPinNode* const> PortsNamed(const char* portName);
    void RefreshNameIndex();
    BBScanCell* CellNamed(const char* name, const char* (BBScanCell::*text)() const);
    void RefreshNumberIndex();

    BObjList m_ports;
    std::vector<BBScanCell> m_cells;
    std::vector<unsigned char> m_bits;
    std::string m_defaultDir;
    std::vector<std::string> m_ioNames;

    // Upper-case name to its group: the ports of one name stand together in
    // m_named, in list order.
    struct Group {
        std::size_t offset = 0;
        std::size_t count = 0;
    };
    std::unordered_map<std::string, std::size_t> m_byName;
    std::vector<Group> m_groups;
    std::vector<BPinNode*> m_named;
    std::unordered_map<int, BPinNode*> m_byNumber;
    unsigned m_nameChanges = 0;
    unsigned m_numberChanges = 0;
    unsigned m_nameIndexAt = ~0u;
    unsigned m_numberIndexAt = ~0u;
    int m_nameIndexCount = -1;
    // The last name looked up: cells of one port come one after the other.
    std::string m_lastName;
    std::span<BPinNode* const> m_lastPorts;
    int m_numberIndexCount = -1;
};
