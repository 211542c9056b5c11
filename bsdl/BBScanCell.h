#pragma once

#include <string>

#include "base/BObject.h"
#include "bsdl/BsdlTypes.h"

class BPinNode;

// One cell of the boundary-scan register: its place, type and function, the
// port it serves and the control cell that enables it, and the level it is
// to shift in. A copy refers to the same port and control cell.
class BBScanCell : public BObject {
public:
    BBScanCell() = default;
    ~BBScanCell() override;

    // The type named by the text (null changes nothing).
    void SetCellType(const char* text);
    void SetCellType(CellType type) { m_type = type; }
    CellType GetBScanCellType() const { return m_type; }
    // "BC_0" to "BC_7" in any case give 0 to 7; null or any other text 8.
    static CellType ConvertCellTypeToEnum(const char* text);

    // The function named by the text in any case; a text that names none, or
    // null, leaves the function unchanged.
    void SetFunction(const char* text);
    void SetFunction(CellFunction function) { m_function = function; }
    CellFunction GetFunction() const { return m_function; }
    // The function a name stands for; eFunctionNone for none.
    static CellFunction ConvertFunctionToEnum(const char* text);

    void SetBoundaryCellPosition(int position) { m_position = position; }
    int GetBoundaryCellPosition() const { return m_position; }
    void SetPinNode(BPinNode* port) { m_port = port; }
    BPinNode* GetPinNode() const { return m_port; }
    void SetControlCell(BBScanCell* cell) { m_control = cell; }
    BBScanCell* GetControlCell() const { return m_control; }

    void SetSafeValue(eSignal v) { m_safe = v; }
    eSignal GetSafeValue() const { return m_safe; }
    void SetDisableValue(eSignal v) { m_disableValue = v; }
    eSignal GetDisableValue() const { return m_disableValue; }
    void SetDisableResult(eSignal v) { m_disableResult = v; }
    eSignal GetDisableResult() const { return m_disableResult; }
    void SetCurrentValue(eSignal v) { m_current = v; }
    eSignal GetCurrentValue() const { return m_current; }

    // Null sets an empty pin name and leaves the original pin name as it is.
    void SetPinName(const char* name) { m_pinName = name != nullptr ? name : ""; }
    const char* GetPinName() const { return m_pinName.c_str(); }
    void SetOriginalPinName(const char* name);
    const char* GetOriginalPinName() const { return m_originalPinName.c_str(); }

private:
    int m_position = -1;
    CellType m_type = eBC_Other;
    BPinNode* m_port = nullptr;
    CellFunction m_function = eFunctionNone;
    eSignal m_safe = DONTCARE;
    BBScanCell* m_control = nullptr;
    eSignal m_disableValue = HIGH;
    eSignal m_disableResult = HIGH_Z;
    eSignal m_current = DONTCARE;
    std::string m_pinName;
    std::string m_originalPinName;
};
