#pragma once

#include <string>
#include <vector>

class CSettings;
class PromwrightMainWindow;

// The interface of everything a settings item tells of a change:
// generators, items, documents, family handlers and output formats.
class CFGBase {
public:
    CFGBase() = default;
    CFGBase(const CFGBase&) = default;
    CFGBase& operator=(const CFGBase&) = default;
    virtual ~CFGBase();
    // Called on every value set of an item this object registered with.
    virtual void OnSettingChanged(CSettings* item);

    PromwrightMainWindow* GetOwner() const { return m_owner; }
    // "Program", "Read" and "Read_Mask": a family handler's operations.
    static void GetDefaultOperationList(std::vector<std::string>& list);

protected:
    explicit CFGBase(PromwrightMainWindow* owner) : m_owner(owner) {}
    PromwrightMainWindow* m_owner = nullptr;
};
