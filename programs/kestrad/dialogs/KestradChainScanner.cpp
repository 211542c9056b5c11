/*
 * Fills one set of scanner switches with Kestrad's values. The set is built on the first call, and
 * every call returns a reference to that same constant object, so callers may keep the reference
 * while the program runs.
 */
#include "programs/kestrad/dialogs/KestradChainScanner.h"

namespace kestrad {

namespace {

dialogs::ScannerFlavour MakeFlavour()
{
    dialogs::ScannerFlavour f;
    f.customScanOption = false;
    f.levelsFromCaller = false;
    f.legacyExecuteStep = false;
    f.singleSamplesOnUsb = false;
    f.directShiftDr = false;
    f.sharedNames = false;
    f.dualPauseIr = false;
    f.debugMode = false;
    f.flashProgrammerBypassed = false;
    f.idInstructionByRule = false;
    f.waitForFlush = true;
    f.diagnosisPinsFromCopy = true;
    f.records.ioVector = false;
    f.records.wideBypassFamily = false;
    f.records.bypassOperations = false;
    f.records.byteWideAccess = "JTAG";
    f.records.legacyBypassRegister = false;
    return f;
}

} // namespace

const dialogs::ScannerFlavour& ChainScannerFlavour()
{
    static const dialogs::ScannerFlavour flavour = MakeFlavour();
    return flavour;
}

} // namespace kestrad
