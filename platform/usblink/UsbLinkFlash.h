#pragma once

// UsbLink's operations for the flash memories behind FPGAs: verification
// inside the cable and its error read-out, a status poll inside the cable,
// the parallel-flash switch, and copying and replaying the cable's command
// queue. The command bytes are this layer's own: a record per queued cable
// operation (shifts, pins, moves, clocks, waits, the TCK delay), replayed
// on the cable most recently opened.

#include <cstdint>

#include "platform/usblink/UsbLink.h"

// Queues the shift of `bits` bits (bit 0 of byte 0 first) and compares what
// comes back with `expected` under `mask`; the first failing byte of a
// failing verification is kept with the address until nUSBGetError takes
// it. The JTAG form raises TMS on the last bit, the QOR form stays in the
// shift state (a trailer follows). 1, or 0 when the cable failed.
int boolJTAGVerifyData8Bits(USBHANDLE* h, const unsigned char* tdi, const unsigned char* expected,
                            const unsigned char* mask, const unsigned char* unused, int bits, uint32_t address);
int boolQORVerifyData8Bits(USBHANDLE* h, const unsigned char* tdi, const unsigned char* expected,
                           const unsigned char* mask, const unsigned char* unused, int bits, uint32_t address);
// Nonzero when a verification failed since the error was last taken; the
// bytes and address of its first failing byte. Taking it clears it.
int nUSBGetError(USBHANDLE* h, unsigned char* expected, unsigned char* actual, uint32_t* address);
int nUSBGetError(USBHANDLE* h);
int nUSBSetParallelFlash(bool on);
bool UsbParallelFlash();
// Shifts 8 bits of `tdi` in the shift state and compares them with
// `expected` under `mask` (first bit read in bit 7), up to `retries`
// times, waiting `delayMs` between reads: 1 when they matched, 0 when the
// reads ran out, -1 when the cable failed.
int boolJTAGReadDataWithLoop(USBHANDLE* h, unsigned char tdi, unsigned char expected, unsigned char mask,
                             uint16_t retries, int unused, uint8_t delayMs);
uint32_t nReadUSBBufferSize();
// Copies the queue's command bytes (nReadUSBBufferSize of them): nonzero.
int nReadUSBBuffer(unsigned char* buffer);
// Replays command bytes as read by nReadUSBBuffer: nonzero when every
// command reached the cable.
int nUSBVariableBufferAccess(const unsigned char* buffer, uint32_t length);
