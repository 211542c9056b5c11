#pragma once

#include <memory>
#include <string>

#include "base/BObjList.h"
#include "base/BObject.h"
#include "bsdl/BsdlTypes.h"

class BBScanCell;
class BScanPinMap;

// One port element of a BSDL entity (a scalar port or one element of a
// bit_vector port): its names, package pin, mode, the level last asked of it
// and the boundary-scan cells that serve it. The cell list refers to cells of
// the pin map's table; it owns none.
class BPinNode : public BObject {
public:
    BPinNode() = default;
    explicit BPinNode(int vectorIndex) : m_vectorIndex(vectorIndex) {}
    BPinNode(const BPinNode&) = delete;
    BPinNode& operator=(const BPinNode&) = delete;
    ~BPinNode() override;

    // A copy of the name; null changes nothing.
    void SetPortName(const char* name);
    void SetPinName(const char* name);
    // Null when never set.
    const char* GetPortName() const { return m_hasPortName ? m_portName.c_str() : nullptr; }
    const char* GetPinName() const { return m_hasPinName ? m_pinName.c_str() : nullptr; }

    // "in", "out", "inout" or "buffer" in any case; any other text, or null,
    // leaves the type unchanged.
    void SetPortType(const char* mode);
    PortType GetPortType() const { return m_type; }
    // The type a mode text stands for; ePortOther for none.
    static PortType ConvertPortType(const char* mode);

    void SetPinNumber(int number);
    int GetPinNumber() const { return m_pinNumber; }
    int GetVectorIndex() const { return m_vectorIndex; }
    void SetPortValue(eSignal v) { m_value = v; }
    eSignal GetPortValue() const { return m_value; }
    void SetPositive(bool on) { m_positive = on; }
    bool IsPositive() const { return m_positive; }
    void SetNegative(bool on) { m_negative = on; }
    bool IsNegative() const { return m_negative; }

    // The port's cells in the order they were associated; null before the first.
    const BObjList* GetBScanCells() const { return m_cells.get(); }
    bool HasCells() const { return m_cells != nullptr && m_cells->GetCount() > 0; }
    // Adds the cell when its function suits the port's mode: 0, or -1.
    int AssociateBScanCell(BBScanCell* cell);
    // Takes the cell out of the list (it is not deleted).
    void DetachBScanCell(const BBScanCell* cell);
    // Forgets every cell (the list stays, empty).
    void ClearBScanCells();

    // Makes the port receive (type in) or drive (type out) the level v.
    int SetBScanCell(PortType type, eSignal v);
    int SetInput(eSignal v);
    int SetOutput(eSignal v);

    // The cells that play each role, in the order of the list; null for none.
    BBScanCell* InputCell() const;
    BBScanCell* OutputCell() const;
    BBScanCell* ControlCell() const;
    BBScanCell* ObserveCell() const;

private:
    friend class BScanPinMap; // keeps its lookup indexes in step with the ports

    BBScanCell* FirstCell(bool (*role)(CellFunction)) const;
    void NoteNameChange() const;
    void NoteNumberChange() const;

    // Counters of the pin map whose indexes hold this port; bumped on every
    // change of what they are keyed by.
    unsigned* m_nameChanges = nullptr;
    unsigned* m_numberChanges = nullptr;

    int m_vectorIndex = -1;
    int m_pinNumber = -1;
    std::string m_portName;
    bool m_hasPortName = false;
    std::string m_pinName;
    bool m_hasPinName = false;
    PortType m_type = ePortOther;
    eSignal m_value = DONTCARE;
    std::unique_ptr<BObjList> m_cells;
    bool m_positive = false;
    bool m_negative = false;
};
