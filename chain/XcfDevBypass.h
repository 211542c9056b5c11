#pragma once

#include "base/BObject.h"
#include "chain/ChainStrElement.h"

// Instruction and boundary-scan bypass data of a chain device.
class XcfDevBypass : public BObject {
public:
    XcfDevBypass();
    XcfDevBypass(const XcfDevBypass&) = delete;
    XcfDevBypass& operator=(const XcfDevBypass&) = delete;
    ~XcfDevBypass() override;

    void SetInstrLen(int length) { m_instrLen = length; }
    int GetInstrLen() const { return m_instrLen; }
    void SetBypassLen(int length) { m_bypassLen = length; }
    int GetBypassLen() const { return m_bypassLen; }

    // Stores a copy with every "X" turned into "1"; the caller's text is left
    // as it is. Null is ignored.
    void SetInstr(const char* bits);
    // Stores a copy with every "X" turned into "0"; null is ignored.
    void SetBypassVal(const char* bits);
    const char* GetInstr() const { return m_instr.GetString(); }
    const char* GetBypassVal() const { return m_bypassVal.GetString(); }

private:
    int m_instrLen = -1;
    int m_bypassLen = -1;
    ChainStrElement m_instr;
    ChainStrElement m_bypassVal;
};
