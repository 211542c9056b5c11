#pragma once

#include <string>
#include <vector>

#include "converters/qord2i/DeviceTable.h"

namespace qord2i {

constexpr int kMaxDevices = 64;
constexpr int kMaxPartCode = 13;
constexpr int kMaxOperation = 5;

// Operation classes.
constexpr int kClassProgram = 1;
constexpr int kClassVerify = 3;
constexpr int kClassNoAccess = 7;
constexpr int kEraseFlag = 6;

// One device named by the chain list, in list order.
struct DeviceRecord {
    std::string partCode;
    std::string operation;
    int opClass = -1;
    int eraseFlag = -1;
    int secureFlag = -1;
    std::string fuseFile;
    int tableRow = 0;
    int deviceCode = 0;
    int stepBits = 0; // d
    int rowSteps = 0; // R, before wide-row doubling
    bool uesFlag = false;
    bool securityFlag = false;

    const PartRow& Row() const { return PartTableRow(tableRow); }
    PartClass Class() const { return ClassOf(deviceCode); }
    bool IsAddressRegister() const { return Class() == PartClass::AddressRegister; }
    bool IsSequential() const { return Class() == PartClass::Sequential; }
    bool IsWide() const { return IsWideRow(deviceCode); }
    bool Active() const { return opClass == kClassProgram || opClass == kClassVerify; }
    bool Erased() const { return eraseFlag == kEraseFlag; }
};

// The devices of a chain list and what the layout needs to know of the chain.
struct ChainPlan {
    std::vector<DeviceRecord> devices;
    bool access = false;   // an address-register part is accessed
    int runClass = kClassNoAccess;
    bool late = false;     // late-address layout
    bool wideMode = false; // wide-row mode
    int rowStepsMax = 0;   // Rmax
    int tMax = 0;          // row steps laid out

    bool ProgrammingRun() const { return runClass == kClassProgram; }
    bool VerifyRun() const { return runClass == kClassVerify; }
    // R as the layout counts it: doubled for the other parts in wide-row mode.
    int EffectiveRowSteps(const DeviceRecord& d) const
    {
        return Doubled(d) ? 2 * d.rowSteps : d.rowSteps;
    }
    bool Doubled(const DeviceRecord& d) const { return wideMode && !d.IsWide(); }
};

// Reads a chain list: the devices, their operations and row steps. 0, or -8
// the list cannot be opened, -10 more than 64 devices, -14 an improper
// operation or no device, -16 an unknown part code, -17 a program or verify
// operation without a fuse file.
int ReadChainList(const std::string& path, ChainPlan& plan);

} // namespace qord2i
