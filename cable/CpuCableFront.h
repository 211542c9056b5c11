#pragma once

// What the cable engine calls of the CPU cable front: the flat functions
// over the CPU-parallel cable object. Every engine has its own front
// (cablelink::CpuFront); tests may put another in its place.

namespace cablelink {

class CpuCableFront {
public:
    virtual ~CpuCableFront() = default;
    virtual void SetOS(bool nt) = 0;                                  // fnCPUCableSetOS
    virtual void SetPin(unsigned char code, unsigned char level) = 0; // fnSendroCableSetPin
    virtual unsigned char ReadTdo() = 0;                              // fnSendroReadTDO
    virtual int ReadCeo() = 0;                                        // fnSendroReadCEO
    virtual void BufferAccess() = 0;                                  // nfnSendroBufferAccess
    // The byte-mode shift's data lines and clock.
    virtual void WriteByte(unsigned char byte) = 0; // fnCPUWriteByte
    virtual unsigned char ReadByte() = 0;           // fnCPUReadByte
    virtual void ClockTck() = 0;                    // fnCPUClock
};

} // namespace cablelink
