#pragma once

#include <string>

namespace svpport {

// How the algorithm processor's STAPL program writer steers the statements
// SvpPort writes into the same STAPL file. The names the statements use
// (RESULT_k, FUSEARRAY_TDI_k, LOOP_INDEX_k ...) are declared by the program
// writer; k is `chainFileItr`.
struct StaplFlags {
    bool repeat = false;        // the scans lie in the repeat loop (REPEAT_INDEX_k)
    bool isTDI = false;         // the next scan shifts fuse data in; cleared when used
    bool isTDO = false;         // the next scan compares against or captures fuse data; cleared when used
    bool capture = false;       // the next scan captures into the array named after its TDO; cleared by every scan
    bool loop = false;          // a polling loop is open
    bool loopMain = false;      // the main loop is open
    int tryMode = 0;            // try mode: results go to TRY_RESULT_k; 1 and 2 choose the retry statements
    bool tryVerify = false;     // set while a verify scan is written in try mode
    bool loopFailure = false;   // a jump to LOOP_FAILURE_k_j was written
    bool loopMainFailure = false;
    bool failVerify = false;    // a jump to FAIL_VERIFY_k_v was written
    int loopFailureItr = 1;     // j
    int loopMainFailureItr = 1;
    int failVerifyItr = 1;      // v
    bool userCodeDecl = false;  // the usercode arrays are declared already
    bool fuseArrayDecl = false;
    bool fullFile = false;      // failure labels carry their numbers
    bool chainDevice = false;
    int chainFileItr = 0;       // k
    int functionItr = 0;        // f
    int totNumFile = 0;
    bool overRideMask = false;  // given mask rows are replaced by masks of the mask value
    bool writeACA = true;       // array data may be written compressed ("@")
    bool fuseOutputType = false; // the scans lie in a function loop counted by N_k_f; cleared by every scan
    std::string fuseOutputName; // N
    std::string maskValue;      // "F": masks of ones; anything else: masks of zeros
};

} // namespace svpport
