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

    // Turns every "X" (upper case only) of the caller's text into "1" in the
    // caller's own buffer, then stores a copy. Null is ignored.
    void SetInstr(char* bits);
    // The same with "0" for the boundary-scan value.
    void SetBypassVal(char* bits);
    const char* GetInstr() const { return m_instr.GetString(); }
    const char* GetBypassVal() const { return m_bypassVal.GetString(); }

private:
    int m_instrLen = -1;
    int m_bypassLen = -1;
    ChainStrElement m_instr;
    ChainStrElement m_bypassVal;
};
