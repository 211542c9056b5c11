#pragma once

// Requests and settings shared by the bitstream model, its templates, its
// writers and their callers.

// What to do with a bitstream's compression.
enum eCompress : int {
    eCompressLeave = 0,
    eCompressOn = 1,
    eCompressOff = 2,
};

// What to do with a bitstream's program-security frame.
enum eSecure : int {
    eSecureLeave = 0,
    eSecureOn = 1,
    eSecureOff = 2,
};

// What to do with a bitstream's verify-ID frame: leave it, turn it into a
// no-operation frame, or restore the ID check.
enum eIgnoreID : int {
    eIgnoreIDLeave = 0,
    eIgnoreIDOn = 1,
    eIgnoreIDOff = 2,
};

// Configuration modes of an encrypted bitstream and its header line.
enum eConfigMode : int {
    eConfigNone = 0,
    eConfigSPI = 1,
    eConfigSPIM = 2,
    eConfigMasterParallel = 3,
    eConfigSlaveParallel = 4,
    eConfigMasterSerial = 5,
    eConfigSlaveSerial = 6,
    eConfigJTAG = 7,
    eConfigSSPI = 8,
};

// The forms of a written bitstream file.
enum eBitstreamFormat : int {
    eBitstreamBinary = 0,
    eBitstreamHexText = 1,
    eBitstreamASCII = 2,
};

// The CRC calculation mode stated in a bitstream header.
enum eCRCMode : int {
    eCRCModeNone = 0,
    eCRCModeDefault = 1,
    eCRCModeOff = 2,
    eCRCModeGlobal = 3,
    eCRCModeGlobalWithError = 4,
};
