#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Value classes of the register and fuse lists of a device record. Each is
// copied by value; a text setter given null stores an empty text.

namespace devicedb {
inline std::string TextOrEmpty(const char* text) { return text ? std::string(text) : std::string(); }

// The fuse location (address and column) that several lists give an entry,
// and the value the data-file field readers read there (a bit, or the byte
// of an EBR entry) for the editors and the field writers.
class FuseLocation {
public:
    virtual ~FuseLocation() = default;

    int32_t GetValue() const { return Value; }
    void SetValue(int32_t v) { Value = v; }

    int32_t GetAddress() const { return Address; }
    void SetAddress(int32_t v) { Address = v; }
    int32_t GetColumn() const { return Column; }
    void SetColumn(int32_t v) { Column = v; }

    bool operator==(const FuseLocation&) const = default;

private:
    int32_t Value = 0;
    int32_t Address = 0;
    int32_t Column = 0;
};

// A named bit at a fuse location.
class NamedFuseBit : public FuseLocation {
public:
    const std::string& GetBitName() const { return BitName; }
    void SetBitName(const char* t) { BitName = TextOrEmpty(t); }

    bool operator==(const NamedFuseBit&) const = default;

private:
    std::string BitName;
};
} // namespace devicedb

// One setting of control register 0.
class CControlRegZero {
public:
    virtual ~CControlRegZero() = default;

    const std::string& GetFrequency() const { return Frequency; }
    void SetFrequency(const char* t) { Frequency = devicedb::TextOrEmpty(t); }
    const std::string& GetMasterClockFrequency() const { return MasterClockFrequency; }
    void SetMasterClockFrequency(const char* t) { MasterClockFrequency = devicedb::TextOrEmpty(t); }
    const std::string& GetClockDivider() const { return ClockDivider; }
    void SetClockDivider(const char* t) { ClockDivider = devicedb::TextOrEmpty(t); }

    bool operator==(const CControlRegZero&) const = default;

private:
    std::string Frequency;
    std::string MasterClockFrequency;
    std::string ClockDivider;
};

// One bit of control register 1, with its fuse location.
class CControlRegOne : public devicedb::NamedFuseBit {
public:
    bool operator==(const CControlRegOne&) const = default;
};

// One bit of an embedded-block-RAM block, with its fuse location.
class CControlEBRBit : public devicedb::NamedFuseBit {
public:
    bool operator==(const CControlEBRBit&) const = default;
};

// One status-register bit.
class CControlStatus {
public:
    virtual ~CControlStatus() = default;

    const std::string& GetBitName() const { return BitName; }
    void SetBitName(const char* t) { BitName = devicedb::TextOrEmpty(t); }
    const std::string& GetControl() const { return Control; }
    void SetControl(const char* t) { Control = devicedb::TextOrEmpty(t); }
    int32_t GetIndex() const { return Index; }
    void SetIndex(int32_t v) { Index = v; }

    bool operator==(const CControlStatus&) const = default;

private:
    std::string BitName;
    std::string Control;
    std::string Reserved;
    int32_t Index = 0;
};

// One voltage-control entry.
class CControlVoltage {
public:
    virtual ~CControlVoltage() = default;

    const std::string& GetVCCCore() const { return VCCCore; }
    void SetVCCCore(const char* t) { VCCCore = devicedb::TextOrEmpty(t); }
    const std::string& GetVCCJ() const { return VCCJ; }
    void SetVCCJ(const char* t) { VCCJ = devicedb::TextOrEmpty(t); }
    const std::string& GetPinList() const { return PinList; }
    void SetPinList(const char* t) { PinList = devicedb::TextOrEmpty(t); }

    bool operator==(const CControlVoltage&) const = default;

private:
    std::string VCCCore;
    std::string VCCJ;
    std::string PinList;
};

// One persistent-fuse location.
class CPersistent_fuse : public devicedb::FuseLocation {
public:
    bool operator==(const CPersistent_fuse&) const = default;
};

// One embedded-block-RAM block: its name and the fuse location of every bit.
class CControlEBRList {
public:
    virtual ~CControlEBRList() = default;

    const std::string& GetName() const { return Name; }
    void SetName(const char* t) { Name = devicedb::TextOrEmpty(t); }
    const std::vector<CControlEBRBit>& GetBitList() const { return BitList; }
    std::vector<CControlEBRBit>& GetBitList() { return BitList; }
    void SetBitList(std::vector<CControlEBRBit> bits) { BitList = std::move(bits); }

    bool operator==(const CControlEBRList&) const = default;

private:
    std::string Name;
    std::vector<CControlEBRBit> BitList;
};
