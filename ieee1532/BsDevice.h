#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/BObject.h"
#include "ieee1532/BsFlow.h"

class BsIscData;

// A port, or one bit of a bit-vector port (index -1 for a scalar).
struct BsPortId {
    std::string name;
    int32_t index = -1;
};

// Port modes of the parser: 1 in, 2 out, 3 buffer, 4 inout, 5 linkage; kinds
// 1 bit, 2 bit_vector.
class BsPort : public BObject {
public:
    std::string name;
    int32_t mode = 0;
    int32_t kind = 0;
    int32_t low = -1;
    int32_t high = -1;
};

class BsPinMapEntry : public BObject {
public:
    std::string port;
    std::vector<std::string> pins;
};

// One PIN_MAP_STRING constant.
class BsPackage : public BObject {
public:
    std::string name;
    std::vector<BsPinMapEntry> entries;
};

class BsDiffPair : public BObject {
public:
    BsPortId first;  // representative
    BsPortId second; // associated
};

class BsInstruction : public BObject {
public:
    std::string name;
    std::vector<std::string> opcodes; // '0'/'1'/'X', most significant first
};

class BsRegisterUse : public BObject {
public:
    std::string instruction;
    std::string capture; // empty: none declared
};

class BsRegister : public BObject {
public:
    std::string name;
    int32_t length = -1; // -1: not given
    std::vector<BsRegisterUse> uses;
};

// Cell functions 1 input ... 9 observe_only; disable results 1 Z, 2 weak0,
// 3 weak1, 4 pull0, 5 pull1.
class BsBoundaryCell : public BObject {
public:
    int32_t number = 0;
    std::string cellName;
    BsPortId port;
    int32_t function = 0;
    char safe = 'X';
    int32_t control = -1;
    char disable = '\0';
    int32_t disableResult = 0;
};

// A pin of a test execution, or a clock count (state = the count).
class BsPinState : public BObject {
public:
    BsPortId port;
    int32_t state = 0;
};

struct BsTapScanPorts {
    BsPortId in, out, mode, reset, clock;
    double frequency = 0.0;
    int32_t stop = 0; // 1 LOW, 2 BOTH
};

struct BsInstructionRegister {
    int32_t length = 0;
    std::vector<BsInstruction> instructions;
    std::vector<std::string> captures;
    std::vector<std::string> privates;

    // The first opcode of the first instruction of that name; null when none.
    const std::string* FindOpcode(const std::string& name) const;
    bool IsPublic(const std::string& name) const;
    // Listed with at least one opcode.
    bool IsDefined(const std::string& name) const { return FindOpcode(name) != nullptr; }
};

struct BsBoundaryRegister {
    int32_t length = 0;
    std::vector<BsBoundaryCell> cells;
};

// RUNBIST_EXECUTION or INTEST_EXECUTION, kept for completeness.
struct BsTestExecution {
    double time = 0.0;
    std::vector<BsPinState> counts;
    int32_t observing = 0; // 1 HIGHZ, 2 BOUNDARY
    std::string expect;
};

// Bit positions in the register ISC_PROGRAM_SECURITY loads; -1 for "*".
class BsIscSecurity {
public:
    void Set(int32_t read, int32_t program, int32_t erase, int32_t keyFirst, int32_t keyLast)
    {
        m_words[0] = read;
        m_words[1] = program;
        m_words[2] = erase;
        m_words[3] = keyFirst;
        m_words[4] = keyLast;
    }
    void Get(int32_t& read, int32_t& program, int32_t& erase, int32_t& keyFirst, int32_t& keyLast) const
    {
        read = m_words[0];
        program = m_words[1];
        erase = m_words[2];
        keyFirst = m_words[3];
        keyLast = m_words[4];
    }

private:
    int32_t m_words[5] = {-1, -1, -1, -1, -1};
};

// The IEEE 1532 part of a BSDL description.
class BsIscExtension : public BObject {
public:
    BsIscExtension() = default;
    BsIscExtension(const BsIscExtension& other);
    BsIscExtension& operator=(const BsIscExtension&) = delete;

    void SetPinBehavior(int32_t code) { m_pinBehavior = code; }
    int32_t GetPinBehavior() const { return m_pinBehavior; } // 1 HIGHZ, else CLAMP
    void SetStatus(uint8_t implemented) { m_status = implemented; }
    uint8_t GetStatus() const { return m_status; }
    void SetBlankUsercode(std::string pattern) { m_blankUsercode = std::move(pattern); }
    const std::string& GetBlankUsercode() const { return m_blankUsercode; }
    void SetSecurity(std::unique_ptr<BsIscSecurity> security) { m_security = std::move(security); }
    const BsIscSecurity* GetSecurity() const { return m_security.get(); }
    std::vector<std::unique_ptr<BsFlow>>& GetFlows() { return m_flows; }
    const std::vector<std::unique_ptr<BsFlow>>& GetFlows() const { return m_flows; }
    std::vector<std::unique_ptr<BsProcedure>>& GetProcedures() { return m_procedures; }
    const std::vector<std::unique_ptr<BsProcedure>>& GetProcedures() const { return m_procedures; }
    std::vector<std::unique_ptr<BsAction>>& GetActions() { return m_actions; }
    const std::vector<std::unique_ptr<BsAction>>& GetActions() const { return m_actions; }
    std::vector<std::string>& GetIllegalExits() { return m_illegalExits; }
    std::vector<BsPortId>& GetFixedSystemPins() { return m_fixedPins; }
    void SetDesignWarning(std::string text)
    {
        m_designWarning = std::move(text);
        m_hasDesignWarning = true;
    }
    const char* GetDesignWarning() const { return m_hasDesignWarning ? m_designWarning.c_str() : nullptr; }

    // Flattens an action into its steps with their priorities.
    bool BuildActionSteps(int actionIndex);

private:
    int32_t m_pinBehavior = 0;
    uint8_t m_status = 0;
    std::string m_blankUsercode;
    std::unique_ptr<BsIscSecurity> m_security;
    std::vector<std::unique_ptr<BsFlow>> m_flows;
    std::vector<std::unique_ptr<BsProcedure>> m_procedures;
    std::vector<std::unique_ptr<BsAction>> m_actions;
    std::vector<std::string> m_illegalExits;
    std::vector<BsPortId> m_fixedPins;
    std::string m_designWarning;
    bool m_hasDesignWarning = false;
};

// The model of one BSDL file with its IEEE 1532 extension. Copies are deep,
// so that what one device's machine changes never reaches another.
class BsDevice : public BObject {
public:
    BsDevice() = default;
    BsDevice(const BsDevice& other);
    BsDevice& operator=(const BsDevice&) = delete;

    void SetEntityName(std::string name) { m_entity = std::move(name); }
    const std::string& GetEntityName() const { return m_entity; }
    void SetPackageName(std::string name) { m_package = std::move(name); }
    const std::string& GetPackageName() const { return m_package; }
    std::vector<BsPort>& GetPorts() { return m_ports; }
    const std::vector<BsPort>& GetPorts() const { return m_ports; }
    std::vector<std::string>& GetUseClauses() { return m_uses; }
    void SetConformance(std::string text) { m_conformance = std::move(text); }
    const std::string& GetConformance() const { return m_conformance; }
    std::vector<BsPackage>& GetPackages() { return m_packages; }
    // [0] DIFFERENTIAL_VOLTAGE, [1] DIFFERENTIAL_CURRENT.
    std::vector<BsDiffPair>* GetPortGroupings() { return m_groupings; }
    BsTapScanPorts& GetTapScanPorts() { return m_tap; }
    std::vector<BsPortId>& GetCompliancePorts() { return m_compliancePorts; }
    std::vector<std::string>& GetCompliancePatterns() { return m_compliancePatterns; }
    BsInstructionRegister& GetInstructionRegister() { return m_ir; }
    const BsInstructionRegister& GetInstructionRegister() const { return m_ir; }
    std::vector<std::string>& GetIdcodes() { return m_idcodes; }
    std::vector<std::string>& GetUsercodes() { return m_usercodes; }
    void AddIdcode(std::string pattern) { m_idcodes.push_back(std::move(pattern)); }
    void AddUsercode(std::string pattern) { m_usercodes.push_back(std::move(pattern)); }
    const std::string* GetFirstIdcode() const { return m_idcodes.empty() ? nullptr : &m_idcodes.front(); }
    const std::string* GetFirstUsercode() const { return m_usercodes.empty() ? nullptr : &m_usercodes.front(); }
    std::vector<BsRegister>& GetRegisters() { return m_registers; }
    const std::vector<BsRegister>& GetRegisters() const { return m_registers; }
    BsBoundaryRegister& GetBoundaryRegister() { return m_boundary; }
    const BsBoundaryRegister& GetBoundaryRegister() const { return m_boundary; }
    BsTestExecution& GetRunBist() { return m_runbist; }
    BsTestExecution& GetInTest() { return m_intest; }
    void SetDesignWarning(std::string text) { m_designWarning = std::move(text); }
    const std::string& GetDesignWarning() const { return m_designWarning; }
    void SetIscExtension(std::unique_ptr<BsIscExtension> isc) { m_isc = std::move(isc); }
    BsIscExtension* GetIscExtension() const { return m_isc.get(); }

    const BsRegister* FindRegisterOfInstruction(const std::string& instruction) const;
    BsRegister* FindRegister(const std::string& name);
    const BsRegister* FindRegister(const std::string& name) const;
    // An existing entry stays.
    void SetAssumedRegisterLength(const std::string& instruction, int32_t length)
    {
        m_assumed.emplace(instruction, length);
    }
    int32_t GetAssumedRegisterLength(const std::string& instruction) const;

    // Ties the action's flows to the ISC data file (reports; false on an error).
    bool CheckDataConsistency(const BsIscData* data, int actionIndex, const std::string& prefix);

private:
    std::string m_entity;
    std::string m_package;
    std::vector<BsPort> m_ports;
    std::vector<std::string> m_uses;
    std::string m_conformance;
    std::vector<BsPackage> m_packages;
    std::vector<BsDiffPair> m_groupings[2];
    BsTapScanPorts m_tap;
    std::vector<BsPortId> m_compliancePorts;
    std::vector<std::string> m_compliancePatterns;
    BsInstructionRegister m_ir;
    std::vector<std::string> m_idcodes;
    std::vector<std::string> m_usercodes;
    std::vector<BsRegister> m_registers;
    BsBoundaryRegister m_boundary;
    BsTestExecution m_runbist;
    BsTestExecution m_intest;
    std::string m_designWarning;
    std::map<std::string, int32_t> m_assumed;
    std::unique_ptr<BsIscExtension> m_isc;
};

// A device known only by its bypass path: entity "JTAG-NOP", the instruction
// "BYPASS" with the opcode, and the register "BYPASS" (length 1 when the
// length is not above 0).
std::unique_ptr<BsDevice> BsBuildPassThroughDevice(int instructionLength, const std::string& opcode,
                                                   int registerLength);
