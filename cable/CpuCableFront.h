#pragma once

// What the cable engine calls of the CPU cable front: the flat functions
// over the CPU-parallel cable object. The front comes with that cable; until
// one is set, the engine keeps the pin image of the CPU cable and drives
// nothing.

namespace cablelink {

class CpuCableFront {
public:
    virtual ~CpuCableFront() = default;
    virtual void SetOS(bool nt) = 0;                                  // fnCPUCableSetOS
    virtual void SetPin(unsigned char code, unsigned char level) = 0; // fnSendroCableSetPin
    virtual unsigned char ReadTdo() = 0;                              // fnSendroReadTDO
    virtual int ReadCeo() = 0;                                        // fnSendroReadCEO
    virtual void BufferAccess() = 0;                                  // nfnSendroBufferAccess
};

} // namespace cablelink
