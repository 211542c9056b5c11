#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "ieee1532/BsDevice.h"
#include "ieee1532/BsdlScanner.h"

// The semantic checks the parser runs at fixed points of the grammar. Each
// reports what it finds and returns; none stops the parse.
class BsdlChecks {
public:
    BsdlChecks(BsdlParseState& state, BsDevice& d) : s(state), dev(d) {}

    void EntityRef(const std::string& name);                                 // C1
    void PortName(const std::string& name);                                  // C2
    void PortRange(const BsPort& port);                                      // C3
    void PackageName(const std::string& name);                               // C4
    void PinMapsComplete();                                                  // C5
    void PairPort(const BsPortId& port);                                     // C6
    void PairDirections(const BsDiffPair& pair);                             // C7
    void TapPort(const BsPortId& port, bool out);                            // C8
    void CompliancePort(const BsPortId& port);                               // C9
    void CompliancePattern(const std::string& pattern);                      // C10
    void InstructionLength(int length);                                      // C11
    void Opcode(const std::string& instruction, const std::string& pattern); // C12
    void SampleDefined();                                                    // C13
    void CapturePattern(const std::string& pattern);                         // C14
    void PrivateInstruction(const std::string& name);                        // C15
    void Idcode(const std::string& pattern);                                 // C16
    void IdentificationCodes();                                              // C17
    void RegisterLength(const std::string& name, int length);                // C18
    void RegisterUse(const std::string& instruction);                        // C19
    void CapturesPattern(const std::string& pattern);                        // C20
    void InstructionsWithoutRegister();                                      // C21
    void BoundaryLength(int length);                                         // C22
    void CellNumber(int number);                                             // C23
    void BoundaryCells();                                                    // C24
    void Time(double seconds);                                               // C25
    void ClockCount(int count);                                              // C26
    void FixedPin(const BsPortId& port);                                     // C27
    void SecurityBit(int value);                                             // C28
    void KeyRange(int first, int second);                                    // C29
    void Security();                                                         // C30
    void FlowDescriptor(const std::string& name, const std::string& data);   // C31
    void LoopCount(int count);                                               // C32
    void ActivityInstruction(const std::string& name);                       // C33
    void FieldWidth(int width);                                              // C34
    void VariableAssigned(const std::string& variable);                      // C35
    void FieldData(int width);                                               // C36
    void UpdateWidth(const BsActivity& activity);                            // C37
    void WaitClock(const BsPortId& port);                                    // C38
    void CaptureWidth(const BsActivity& activity);                           // C39
    void FlowHasActivity(const BsFlow& flow);                                // C40
    void Procedure(const std::string& name, const std::string& data);        // C41
    void FlowRef(const std::string& name, const std::string& data);          // C42
    void MandatoryProcedures();                                              // C43
    void ProcedureRef(const std::string& name);                              // C44
    void ProcedureRefData(const std::string& name, const std::string& data); // C45
    void IllegalExit(const std::string& name);                               // C46
    void LibraryUse();                                                       // C47
    // Beyond the checks above, what would bind a pin or a cell wrongly: a pin
    // map entry of an undeclared port, a port mapped twice or to more or
    // fewer pins than its elements, a pin of two ports; a cell of an
    // undeclared port or element, a cell of two ports, a disable entry whose
    // cell is no control cell.
    void PinMapEntries(const BsPackage& map);
    void CellBindings(const std::vector<BsBoundaryCell>& cells);

    // The register list rule: found (its length filled when unknown, moved
    // to the end) or created at the end.
    BsRegister& FindOrCreateRegister(const std::string& name, int length);

    // The cell numbers as read, for C24.
    std::vector<int> cellNumbers;

private:
    void Report(int code, const std::string& text);
    // Port resolution: the port, or null (reported).
    const BsPort* Resolve(const BsPortId& ref, bool& joined);
    bool DimensionMismatch(const BsPort& port, const BsPortId& ref, bool joined) const;
    bool Defined(const std::string& instruction) const { return dev.GetInstructionRegister().IsDefined(instruction); }

    BsdlParseState& s;
    BsDevice& dev;
    std::unordered_set<std::string> m_portNames; // lower case, for C2
};
