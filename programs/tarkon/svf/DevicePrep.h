#pragma once

#include <string>

#include "programs/tarkon/svf/GenerateSVF.h"

class XcfChain;

// What the database-device preparation works on for one device.
struct CGenerateSVFDlg::DevicePrep {
    XcfChain* chain = nullptr;
    int chainIndex = 0;
    int deviceIndex = 0;
    XcfChainDev* device = nullptr;
    DeviceInfo* record = nullptr;
    std::string operation;     // the working copy of the device's operation
    std::string dataFile;      // the file the data steps read
    std::string algorithmFile; // the device's algorithm file
    std::string templatePath;
    std::string keyword; // the boundary-scan keyword
    HeaderTrailerInfo frame;
    int lockChoice = 0; // feature-row lock: 0 key, 1 protection key, 2 none
    bool sequential = false;
    // A file of every action of the family: the data file is read whatever
    // the chosen operation needs.
    bool fullFile = false;
    bool kordel4 = false;
    // The device's stored fuse data was read for this composition, before
    // its USERCODE was applied: no earlier preparation's data to reuse.
    bool freshStream = false;
};
