#pragma once

// The command bytes of an FTDI chip's multi-protocol synchronous serial
// engine (MPSSE), as the chip makers' application notes give them. The FTDI
// layer encodes with them and the simulated chip decodes with them.

#include <cstdint>

namespace platform::ftdi::mpsse {

// Data shifting commands are built from these bits (below 0x80).
enum : uint8_t {
    kWriteOnFalling = 0x01, // data out changes on the falling TCK edge
    kBitMode = 0x02,        // a length in bits (1 to 8) instead of bytes
    kReadOnFalling = 0x04,  // data in is sampled on the falling edge
    kLsbFirst = 0x08,
    kWriteTdi = 0x10,
    kReadTdo = 0x20,
    kWriteTms = 0x40, // TMS bits, TDI held at bit 7 of the data byte
};

// The forms the layer uses: data out on the falling edge, in on the rising.
enum : uint8_t {
    kBytesOutLsb = kWriteTdi | kLsbFirst | kWriteOnFalling,                        // 0x19
    kBitsOutLsb = kWriteTdi | kLsbFirst | kWriteOnFalling | kBitMode,              // 0x1B
    kBytesInLsb = kReadTdo | kLsbFirst,                                            // 0x28
    kBitsInLsb = kReadTdo | kLsbFirst | kBitMode,                                  // 0x2A
    kBytesInOutLsb = kWriteTdi | kReadTdo | kLsbFirst | kWriteOnFalling,           // 0x39
    kBitsInOutLsb = kWriteTdi | kReadTdo | kLsbFirst | kWriteOnFalling | kBitMode, // 0x3B
    kTmsOut = kWriteTms | kLsbFirst | kWriteOnFalling | kBitMode,                  // 0x4B
    kTmsInOut = kWriteTms | kReadTdo | kLsbFirst | kWriteOnFalling | kBitMode,     // 0x6B
    kBytesOutMsb = kWriteTdi | kWriteOnFalling,                                    // 0x11
    kBitsOutMsb = kWriteTdi | kWriteOnFalling | kBitMode,                          // 0x13
    kBytesInMsb = kReadTdo,                                                        // 0x20
    kBitsInMsb = kReadTdo | kBitMode,                                              // 0x22
};

// The other commands.
enum : uint8_t {
    kSetLow = 0x80,  // value, direction of ADBUS0-7
    kReadLow = 0x81, // answers one byte
    kSetHigh = 0x82, // value, direction of ACBUS0-7
    kReadHigh = 0x83,
    kLoopbackOn = 0x84,
    kLoopbackOff = 0x85,
    kClockDivisor = 0x86, // low, high byte
    kSendImmediate = 0x87,
    kDivideBy5Off = 0x8A, // high-speed chips: a 60 MHz base clock
    kDivideBy5On = 0x8B,
    kThreePhaseOn = 0x8C,
    kThreePhaseOff = 0x8D,
    kClockBits = 0x8E,  // length - 1: 1 to 8 pulses, no data
    kClockBytes = 0x8F, // low, high byte: (length + 1) * 8 pulses, no data
    kAdaptiveOn = 0x96,
    kAdaptiveOff = 0x97,
    kDriveZero = 0x9E,  // low, high mask: outputs that drive only 0 (FT232H)
    kBadCommand = 0xFA, // the chip's answer to a command it does not know, then the command
};

// The lines of the low byte in both wirings.
enum : uint8_t {
    kPinTck = 0x01, // also SCL
    kPinTdi = 0x02, // also SDA out
    kPinTdo = 0x04, // also SDA in
    kPinTms = 0x08,
};

// One command carries at most this many bytes of data.
constexpr uint32_t kMaxBytesPerCommand = 65536;
// A TMS command carries at most this many bits.
constexpr int kMaxTmsBits = 7;

} // namespace platform::ftdi::mpsse
