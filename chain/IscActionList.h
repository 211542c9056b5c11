#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/BObject.h"

// One IEEE 1532 action of a device: a named list of procedures, each with its
// option bits (0x01 optional, 0x02 recommended, 0x04 proprietary, 0x80
// execute; 0xFF stands for no options).
class XcfAction : public BObject {
public:
    static constexpr uint8_t kUnset = 0xFF;
    static constexpr uint8_t kOptional = 0x01;
    static constexpr uint8_t kRecommended = 0x02;
    static constexpr uint8_t kProprietary = 0x04;
    static constexpr uint8_t kExecute = 0x80;

    XcfAction() = default;
    explicit XcfAction(const XcfAction* source);
    XcfAction(const XcfAction&) = delete;
    XcfAction& operator=(const XcfAction&) = delete;
    ~XcfAction() override;

    // Stores a copy and returns it; null leaves the name as it was.
    const char* SetActionName(const char* name);
    const char* GetActionName() const { return m_name ? m_name->c_str() : nullptr; }
    void SetActionProprietary() { m_proprietary = true; }
    bool IsActionProprietary() const { return m_proprietary; }

    // Resets the fill index; for n > 0 replaces the procedures by n unset ones.
    bool Initialize(int n);
    int GetNumberOfProcedure() const { return static_cast<int>(m_options.size()); }
    const char* SetProcedureName(int index, const char* name);
    const char* GetProcedureName(int index) const;
    bool SetProcOption(int index, uint8_t option);
    // An unset option byte counts as 0 before the bit changes.
    bool SetProcExecute(int index, bool execute);
    uint8_t GetProcOption(int index) const;
    bool IsOptional(int index) const { return HasBit(index, kOptional); }
    bool IsRecommended(int index) const { return HasBit(index, kRecommended); }
    bool IsProprietary(int index) const { return HasBit(index, kProprietary); }
    bool IsExecute(int index) const { return HasBit(index, kExecute); }

    // Readers fill procedures in file order: take the index, then advance it.
    void SetAutoIncrementIndex() { ++m_procedureIndex; }
    int GetProcedureIndex() const { return m_procedureIndex; }

private:
    bool InRange(int index) const { return index >= 0 && index < GetNumberOfProcedure(); }
    bool HasBit(int index, uint8_t bit) const;
    void ClearMemory();

    std::optional<std::string> m_name;
    bool m_proprietary = false;
    std::vector<uint8_t> m_options;
    std::vector<std::optional<std::string>> m_procedureNames;
    int m_procedureIndex = 0;
};

// The IEEE 1532 actions of a device and which of them is selected.
class IscActionList : public BObject {
public:
    IscActionList() = default;
    explicit IscActionList(const IscActionList* source);
    IscActionList(const IscActionList&) = delete;
    IscActionList& operator=(const IscActionList&) = delete;
    ~IscActionList() override;

    XcfAction* NewAction();
    // Destroys every action; the selected index stays.
    void DeleteActionList();
    int GetActionCount() const { return static_cast<int>(m_actions.size()); }
    XcfAction* GetAction(int index) const;
    XcfAction* GetLastAction() const { return m_actions.empty() ? nullptr : m_actions.back().get(); }
    const char* GetActionName(int index) const;
    // Index of the first action of that name; 0 for a null name or a name no
    // action has, so 0 also stands for "not found".
    int GetActionIndex(const char* name) const;
    void SetSelectedAction(int index) { m_selected = index; }
    int GetSelectedAction() const { return m_selected; }
    // Null when the selected index is outside the list.
    const char* GetSelectedActionName() const { return GetActionName(m_selected); }
    void SetActionProprietary() { m_proprietary = true; }
    bool IsActionProprietary() const { return m_proprietary; }

private:
    int m_selected = -1;
    std::vector<std::unique_ptr<XcfAction>> m_actions;
    bool m_proprietary = false;
};
