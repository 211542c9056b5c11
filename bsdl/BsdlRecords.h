#pragma once

#include <string>
#include <vector>

// The small description records the BSDL reader fills from the instruction,
// register-access and port-grouping attributes. They copy member by member.

// One differential pair of a PORT_GROUPING attribute and, once the boundary
// register is read, the positions of its two legs' cells.
class CDifferentialPair {
public:
    virtual ~CDifferentialPair() = default;

    void SetPositiveElement(const char* name) { m_positive = name != nullptr ? name : ""; }
    const char* GetPositiveElement() const { return m_positive.c_str(); }
    void SetNegativeElement(const char* name) { m_negative = name != nullptr ? name : ""; }
    const char* GetNegativeElement() const { return m_negative.c_str(); }
    void SetPositiveBScanPosition(int position) { m_positivePosition = position; }
    int GetPositiveBScanPosition() const { return m_positivePosition; }
    void SetNegativeBScanPosition(int position) { m_negativePosition = position; }
    int GetNegativeBScanPosition() const { return m_negativePosition; }

private:
    std::string m_positive;
    std::string m_negative;
    int m_positivePosition = -1;
    int m_negativePosition = -1;
};

// One instruction and its opcodes.
class CInstrOpcode {
public:
    virtual ~CInstrOpcode() = default;

    void SetInstruction(const char* name) { m_name = name != nullptr ? name : ""; }
    const char* GetInstruction() const { return m_name.c_str(); }
    void AddOpcode(const char* opcode) { m_opcodes.emplace_back(opcode != nullptr ? opcode : ""); }
    // Null for an index out of range.
    const char* GetOpcode(int index) const;
    int GetOpcodeCount() const { return static_cast<int>(m_opcodes.size()); }
    // True when this instruction's name sorts after the other's, ignoring case.
    bool operator<(const CInstrOpcode& other) const;

private:
    std::string m_name;
    std::vector<std::string> m_opcodes;
};

// The instruction register: its length, capture pattern and instructions.
class CInstrRegisterDesc {
public:
    virtual ~CInstrRegisterDesc() = default;

    void SetInstructionLength(int length) { m_length = length; }
    int GetInstructionLength() const { return m_length; }
    void SetInstructionCapture(const char* capture) { m_capture = capture != nullptr ? capture : ""; }
    const char* GetInstructionCapture() const { return m_capture.c_str(); }
    void AddInstructionOpcode(const CInstrOpcode& opcode) { m_opcodes.push_back(opcode); }
    const CInstrOpcode* GetInstructionOpcode(int index) const;
    int GetInstructionOpcodeCount() const { return static_cast<int>(m_opcodes.size()); }

private:
    int m_length = 0;
    std::string m_capture;
    std::vector<CInstrOpcode> m_opcodes;
};

// One data register and the instructions that select it.
class CRegister {
public:
    virtual ~CRegister() = default;

    void SetRegisterName(const char* name) { m_name = name != nullptr ? name : ""; }
    const char* GetRegisterName() const { return m_name.c_str(); }
    void AddRegisterAssociation(const char* instruction) { m_associations.emplace_back(instruction != nullptr ? instruction : ""); }
    const char* GetRegisterAssocName(int index) const;
    int GetRegisterAssociationCount() const { return static_cast<int>(m_associations.size()); }

private:
    std::string m_name;
    std::vector<std::string> m_associations;
};

// The REGISTER_ACCESS attribute: the data registers.
class CRegisterAccessDesc {
public:
    virtual ~CRegisterAccessDesc() = default;

    void AddRegister(const CRegister& reg) { m_registers.push_back(reg); }
    const CRegister* GetRegister(int index) const;
    int GetRegisterCount() const { return static_cast<int>(m_registers.size()); }

private:
    std::vector<CRegister> m_registers;
};
