#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cable/BitStream.h"

class XcfProject;

// The IEEE 1532 types that the programming unit and its hosts share: a
// chain of devices to program, each device's files and choices, its actions
// with their procedures, and the record the BSDL and ISC data readers fill
// for the host. Text results are borrowed; text setters keep a copy and
// return it; positions count from 0.

// One action of a device: its procedures with their option flags.
class IscAction {
public:
    static constexpr uint8_t kOptional = 0x01;
    static constexpr uint8_t kRecommended = 0x02;
    static constexpr uint8_t kProprietary = 0x04;

    const char* SetActionName(const char* name);
    const char* GetActionName() const { return m_name ? m_name->c_str() : nullptr; }
    void SetActionProprietary() { m_proprietary = true; }
    bool IsActionProprietary() const { return m_proprietary; }

    // Replaces the procedures by `count` unnamed ones without options.
    void Initialize(int count);
    int GetNumberOfProcedure() const { return static_cast<int>(m_procedures.size()); }
    const char* SetProcedureName(int index, const char* name);
    const char* GetProcedureName(int index) const;
    // Flags 1 optional, 2 recommended, 4 proprietary.
    void SetProcOption(int index, uint8_t flags);
    uint8_t GetProcOption(int index) const;
    bool IsRecommended(int index) const { return (GetProcOption(index) & kRecommended) != 0; }
    // Whether procedure j is to be run: an optional one only when chosen,
    // every other one unless turned off.
    bool IsExecute(int index) const;
    void SetExecute(int index, bool execute);

private:
    struct Procedure {
        std::string name;
        uint8_t flags = 0;
        std::optional<bool> execute;
    };
    const Procedure* At(int index) const;

    std::optional<std::string> m_name;
    bool m_proprietary = false;
    std::vector<Procedure> m_procedures;
};

// One device of an IEEE 1532 chain.
class IscDeviceInfo {
public:
    IscDeviceInfo() = default;
    IscDeviceInfo(const IscDeviceInfo& other);
    IscDeviceInfo& operator=(const IscDeviceInfo&) = delete;

    // "JTAG-NOP" marks a device that only bypasses.
    const char* SetDeviceName(const char* name) { return Keep(m_name, name); }
    const char* GetDeviceName() const { return m_name.c_str(); }
    const char* SetBSDLFilename(const char* name) { return Keep(m_bsdl, name); }
    const char* GetBSDLFilename() const { return m_bsdl.c_str(); }
    const char* SetISCDataFilename(const char* name) { return Keep(m_data, name); }
    const char* GetISCDataFilename() const { return m_data.c_str(); }
    const char* SetISCOutputDataFilename(const char* name) { return Keep(m_output, name); }
    const char* GetISCOutputDataFilename() const { return m_output.c_str(); }
    void SetPos(uint16_t pos) { m_pos = pos; }
    uint16_t GetPos() const { return m_pos; }

    // Index into the action list; entry 0 is "BYPASS".
    void SetSelectedAction(int index) { m_selected = index; }
    int GetSelectedAction() const { return m_selected; }
    IscAction* NewAction();
    int GetActionCount() const { return static_cast<int>(m_actions.size()); }
    IscAction* GetAction(int index) const;

    // Preload bits of the boundary register (null when none).
    void SetPreloadData(const jtagShiftBitStream& bits);
    jtagShiftBitStream* GetPreloadData() const { return m_preload.get(); }
    int GetPreloadLength() const { return m_preload ? m_preload->GetBufferBitSize() : 0; }
    // 0xFFFFFFFF when none.
    void SetUsercodeData(uint32_t usercode) { m_usercode = usercode; }
    uint32_t GetUsercodeData() const { return m_usercode; }
    void SetBypassInstruction(const jtagShiftBitStream& bits) { m_bypassInstruction = bits; }
    void SetBypassData(const jtagShiftBitStream& bits) { m_bypassData = bits; }
    jtagShiftBitStream* GetBypassInstruction() const { return &m_bypassInstruction; }
    jtagShiftBitStream* GetBypassData() const { return &m_bypassData; }

    // The programming unit's result for the device.
    void SetReturnDataCRC(uint32_t crc) { m_returnCrc = crc; }
    uint32_t GetReturnDataCRC() const { return m_returnCrc; }

private:
    static const char* Keep(std::string& slot, const char* text)
    {
        slot = text ? text : "";
        return slot.c_str();
    }

    std::string m_name, m_bsdl, m_data, m_output;
    uint16_t m_pos = 0;
    int m_selected = 0;
    std::vector<std::unique_ptr<IscAction>> m_actions;
    std::unique_ptr<jtagShiftBitStream> m_preload;
    uint32_t m_usercode = 0xFFFFFFFFu;
    mutable jtagShiftBitStream m_bypassInstruction;
    mutable jtagShiftBitStream m_bypassData;
    uint32_t m_returnCrc = 0;
};

// A chain of IEEE 1532 devices and how it is to be programmed.
class IscChain {
public:
    IscChain() = default;
    // One device per device of the project's first chain, in chain order.
    explicit IscChain(const XcfProject* project);
    explicit IscChain(const IscChain* source);
    IscChain(const IscChain&) = delete;
    IscChain& operator=(const IscChain&) = delete;
    IscChain(IscChain&&) = default;
    IscChain& operator=(IscChain&&) = default;

    int GetDeviceCount() const { return static_cast<int>(m_devices.size()); }
    IscDeviceInfo* GetDevice(int index) const;
    // Stores a copy at `pos` (appended past the end) and returns it.
    IscDeviceInfo* PasteDevice(int pos, const IscDeviceInfo* device);

    // Null: a live run on the cable.
    void SetSVFFile(const char* name);
    const char* GetSVFFile() const { return m_svf ? m_svf->c_str() : nullptr; }
    void SetSequentialProcessing() { m_concurrent = false; }
    void SetConcurrentProcessing() { m_concurrent = true; }
    bool IsConcurrentProcessing() const { return m_concurrent; }
    void SetIgnoreError(bool ignore) { m_ignoreError = ignore; }
    bool IsIgnoreError() const { return m_ignoreError; }
    // -1: none; then the whole chain is processed.
    void SetSelectedDevicePos(int pos) { m_selectedPos = pos; }
    int GetSelectedDevicePos() const { return m_selectedPos; }
    bool IsProcessSelectedDevice() const { return m_selectedPos >= 0; }
    bool IsProcessEntireChain() const { return m_selectedPos < 0; }
    void SetTCKDelay(int delay) { m_tckDelay = delay; }
    int GetTCKDelay() const { return m_tckDelay; }
    void SetReleaseMode() { m_release = true; }
    bool IsReleaseMode() const { return m_release; }
    const char* SetComment(const char* text);
    const char* GetComment() const { return m_comment.c_str(); }

private:
    std::vector<std::unique_ptr<IscDeviceInfo>> m_devices;
    std::optional<std::string> m_svf;
    bool m_concurrent = false;
    bool m_ignoreError = false;
    int m_selectedPos = -1;
    int m_tckDelay = 1;
    bool m_release = false;
    std::string m_comment;
};

// What the BSDL and ISC data readers hand to the host about one device.
class IscUserInterface {
public:
    uint32_t idcodeValue = 0;
    uint32_t idcodeMask = 0;
    uint32_t usercodeValue = 0;
    uint32_t usercodeMask = 0;
    uint32_t dataCrc = 0;
    uint32_t reserved[2] = {0, 0};
    uint32_t instructionLength = 0;

    const char* SetEntityName(const char* t) { return Keep(m_entity, t); }
    const char* GetEntityName() const { return Get(m_entity); }
    const char* SetPackageName(const char* t) { return Keep(m_package, t); }
    const char* GetPackageName() const { return Get(m_package); }
    const char* SetIscPinBehavior(const char* t) { return Keep(m_pinBehavior, t); }
    const char* GetIscPinBehavior() const { return Get(m_pinBehavior); }
    const char* SetIscDesignWarning(const char* t) { return Keep(m_designWarning, t); }
    const char* GetIscDesignWarning() const { return Get(m_designWarning); }
    const char* SetReadDisable(const char* t) { return Keep(m_readDisable, t); }
    const char* GetReadDisable() const { return Get(m_readDisable); }
    const char* SetProgramDisable(const char* t) { return Keep(m_programDisable, t); }
    const char* GetProgramDisable() const { return Get(m_programDisable); }
    const char* SetEraseDisable(const char* t) { return Keep(m_eraseDisable, t); }
    const char* GetEraseDisable() const { return Get(m_eraseDisable); }
    const char* SetSecurityKey(const char* t) { return Keep(m_securityKey, t); }
    const char* GetSecurityKey() const { return Get(m_securityKey); }

    void InitializeInstruction(int count, int maxOpcodes);
    int GetInstructionCount() const { return static_cast<int>(m_instructions.size()); }
    const char* SetInstructionName(int index, const char* name);
    const char* GetInstructionName(int index) const;
    void SetInstructionOpcode(int index, int opcode, uint32_t value);
    // The opcode of the instruction of that name (case ignored); 0xFFFFFFFF
    // when there is none.
    uint32_t GetInstructionOpcode(const char* name, int opcode) const;
    int GetOpcodeCount(int index) const;

    IscAction* NewAction();
    int GetActionCount() const { return static_cast<int>(m_actions.size()); }
    IscAction* GetAction(int index) const;

    void SetDefaultPreloadData(const jtagShiftBitStream& bits) { m_preload = bits; }
    jtagShiftBitStream* GetDefaultPreloadData() const { return &m_preload; }
    int GetDefaultPreloadLength() const { return m_preload.GetBufferBitSize(); }

private:
    static const char* Keep(std::optional<std::string>& slot, const char* text)
    {
        if (!text) {
            slot.reset();
            return nullptr;
        }
        slot = text;
        return slot->c_str();
    }
    static const char* Get(const std::optional<std::string>& slot) { return slot ? slot->c_str() : nullptr; }

    struct Instruction {
        std::string name;
        std::vector<uint32_t> opcodes;
        int used = 0;
    };
    std::optional<std::string> m_entity, m_package, m_pinBehavior, m_designWarning, m_readDisable, m_programDisable,
        m_eraseDisable, m_securityKey;
    std::vector<Instruction> m_instructions;
    std::vector<std::unique_ptr<IscAction>> m_actions;
    mutable jtagShiftBitStream m_preload;
};
