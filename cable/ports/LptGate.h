#pragma once

// LptGate: the parallel-port access of every parallel cable. It keeps a
// per-process queue of bytes for one port register and sends it in one
// batch, and answers a few queries about the cable on the port.
//
// Every function talks to the "driver" through its control requests (the
// codes of LptControlCode below). The driver is our own, in user space, over
// the PortIo layer (Linux ppdev, or the simulated board): installing and
// starting it means opening and claiming the parallel port. Results follow
// the name prefixes: n... returns 0 for success and 1 for failure unless
// said otherwise, bool... returns 1 for success and 0 for failure, dw...
// returns 0 or an error number.
//
// Port addresses are those of the PC I/O map. The "current port" is an I/O
// address; a queued byte is written to the register at that address, and a
// sample (or nReadByte) reads the register one above it. So base selects the
// data register, base + 2 the control register, base - 1 reads the data
// register and base reads the status register. The standard bases 0x378,
// 0x278 and 0x3BC are the parallel ports 0, 1 and 2 (/dev/parport0 to 2);
// the ECP registers base + 0x400 and base + 0x402 are reachable as well, and
// the addresses of the I/O space beside the ports (IoSpace.h).
//
// The queue carries its read requests beside the bytes: boolIOCtrl queues a
// plain write, boolIOCtrlRead a write followed by one sample. Answers come
// back in queue order, one per read request, at the start of the queue.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "cable/ports/PortIo.h"

// Queue and port selection.
int boolIOCtrlInit(unsigned long size);
int boolIOCtrl(unsigned char byte);
int boolIOCtrlRead(unsigned char byte);
void fnSetBufferIndex(int index);
int nBufferAccess();
int nReadBuffIndex(int position);
int nReadBuff();
void fnFreePort();
int boolZEVChangeLPTPort(unsigned short port);
int nWriteByte();

// Queries.
int nReadByte();
int nV3CableConnected();
int nV3CableBit();
int nPowerOn();
int nZEVCableConnected();
int nJTAGCableConnected();
int nCheckCableConnected();
int nDriverVersion();
void* nGetHandle();

// Driver life cycle.
int nInstallDriver(char* name, char* data);
int nFirstInstallDriver(char* name, char* data);
int nCloseDriver();
int nUninstallDriver(char* name);
int nFirstUninstallDriver(char* name);
unsigned long dwInstallDevice(const char* name, const char* unused);
unsigned long dwUninstallDevice(const char* name);
unsigned long dwStartDriver(void* manager, const char* name);
unsigned long dwStopDriver(void* manager, const char* name);
unsigned long dwInstallDriver(void* manager, const char* name, const char* driverPath);
unsigned long dwRemoveDriver(void* manager, const char* name);
unsigned long dwOpenDriver(const char* name);

namespace platform {

// The driver's control requests. Requests without input answer with a
// 40-byte buffer whose first 32-bit little-endian word is the answer word.
enum LptControlCode : unsigned long {
    kLptDriverVersion = 0x9C40644C, // answer ignored
    kLptPowerOn = 0x9C406450,       // answer word non-zero: target power on
    kLptZevCable = 0x9C406454,      // non-zero: in-system-programming cable there
    kLptJtagCable = 0x9C406458,     // non-zero: JTAG cable there
    kLptReadByte = 0x9C406488,      // the register one above the current port
    kLptWriteBytes = 0x9C40A484,    // in: PortWrite entries; first answer byte returned
    kLptBufferAccess = 0x9C40E478,  // in: PortWrite entries; out: one byte per read request
    kLptSelectPort = 0x9C40E480,    // in: 4 bytes, the I/O address, little-endian; no answer
};

constexpr size_t kLptAnswerSize = 40;

// The driver side of the requests: what a kernel driver would do.
class LptDriver {
public:
    virtual ~LptDriver() = default;
    // As DeviceIoControl: true when the request was carried out, with
    // `returned` the number of answer bytes placed in `out`.
    virtual bool Control(unsigned long code, const void* in, size_t inSize, void* out,
                         size_t outSize, size_t& returned) = 0;
};

// Opens the driver for "installing" it: null with `result` and `error` set
// when it cannot be had.
using LptDriverFactory =
    std::function<std::unique_ptr<LptDriver>(int& result, std::string& error)>;

// Replaces the driver (for tests of the request results); an empty factory
// restores the driver over PortIo.
void LptGateSetDriverFactory(LptDriverFactory factory);

// Chooses how ports are opened; an empty factory restores ppdev. Ports
// already open stay open until the driver is closed.
void LptGateSetPortFactory(PortFactory factory);
// How often the factory was chosen (LptGateReset included): whoever chose
// one can tell whether it still stands.
unsigned long LptGatePortFactoryChanges();

// The port index that "installing the driver" opens (default 0).
void LptGateSetDefaultPort(int index);

// The message and PortResult of the last failure (empty and 0 after a
// successful open). Set when opening or claiming a port fails, or a request
// to an open port fails.
const std::string& LptGateLastError();
int LptGateLastResult();

// The service name the driver was installed under ("qorDev" or "TKSyst"),
// empty while no driver is open.
const std::string& LptGateServiceName();

// The queue as it stands: its capacity in entries, and the index (entries
// queued, or after a buffer access the answers there).
unsigned long LptGateQueueCapacity();
int LptGateQueueIndex();

// The most entries the queue may grow to, as if memory ran out beyond them
// (for tests of a queue that cannot grow, also across the cable's opening,
// which resets the rest); 0 restores the index's own limit.
void LptGateSetQueueLimit(size_t entries);

class IoSpace;

// Replaces the I/O space beside the parallel ports (the Kestrad handshake
// pair); null restores /dev/port.
void LptGateSetIoSpace(std::shared_ptr<IoSpace> space);

// Direct access to the register at an I/O address, past the queue: what the
// cable engine does where it would use port instructions. Opens the port on
// first use. Write: 0 or a negative PortResult; read: 0 to 255 or negative.
int LptGateDirectWrite(unsigned short address, unsigned char value);
int LptGateDirectRead(unsigned short address);

// Closes every port, empties the queue and restores ppdev, /dev/port and port 0; the
// state of a freshly loaded library, for tests.
void LptGateReset();

} // namespace platform
