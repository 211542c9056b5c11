/*
 * Copies settings between a plain record and the dialog's model, one function for each direction.
 * PresetDeviceInfo works in two stages: names and communication texts go over for any record, the
 * remaining settings only when fromDevice is set. TakeDeviceInfo is split in the same way by
 * endResult, with 1 opening the second stage. Owned objects are built anew on the way in, while
 * the three option objects are moved on the way out, so a model can hand its options over only
 * once.
 */
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoExchange.h"

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "programs/tarkon/chainview/ChainMixing.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"

namespace dialogs {

void PresetDeviceInfo(chainview::DeviceInformation& f, DeviceInfoModel& m)
{
    m.m_strOperationOverride = f.operationOverride;
    m.m_strDeviceName = f.name;
    m.m_strFamily = f.family;
    m.m_strPackage = f.package;
    m.m_strFullName = f.fullName;
    m.m_strPartDescription = f.description;
    // An empty text leaves the value the model already holds instead of clearing it. The same
    // holds for the chain's text and, further down, the access mode.
    if (!f.deviceComm.empty())
        m.m_strComm = f.deviceComm;
    if (!f.chainComm.empty())
        m.m_strChainComm = f.chainComm;
    if (!f.fromDevice)
        return;
    m.m_nIRLength = f.irLength;
    m.m_strBypassInstr = f.bypassInstruction;
    m.m_strDataFile = f.dataFile;
    m.m_strReadBackFile = f.readBackFile;
    m.m_strMaskFile = f.maskFile;
    m.m_strChecksum = f.checksum;
    m.m_strFileTime = f.fileTime;
    m.m_strOperation = f.operation;
    m.m_strPON = f.pon;
    m.m_strVendor = f.vendor;
    m.m_dwDeviceID = f.deviceId;
    m.m_bByteShiftControl = f.byteShift != 0;
    m.m_strIOState = f.ioState;
    // Only these two states carry a vector of their own. Packing it here gives EditCustomIOVector
    // a stream to start from; in other states the length and the streams stay as the model had
    // them.
    if (f.ioState == "Custom" || f.ioState == "Dynamic IO") {
        m.m_nBoundaryScanLength = f.preloadLength;
        if (f.preloadLength > 0) {
            m.m_ioVectorStream = DeviceInfoModel::PackVector(f.ioVector, f.preloadLength);
            m.m_ioVectorBits = f.preloadLength;
            // Without a mask text the mask stream stays empty, which EditCustomIOVector turns into
            // a mask of zeros.
            if (f.ioState == "Dynamic IO" && !f.ioVectorMask.empty()) {
                m.m_ioMaskStream = DeviceInfoModel::PackVector(f.ioVectorMask, f.preloadLength);
                m.m_ioMaskBits = f.preloadLength;
            }
        }
    }
    m.m_strIOLVDS = f.lvds;
    m.m_strIOVector = f.ioVector;
    // The stored mask comes back as it went in unless the vector is edited.
    m.m_strIOVectorMask = f.ioVectorMask;
    m.m_strBsdlFile = f.bsdlFile;
    m.m_strIOVectorFile = f.ioVectorFile;
    m.m_nAutoIncrement = f.autoIncrement;
    m.m_strTckFrequency = f.tckFrequency;
    m.m_strSvfProcessor = f.svfProcessor;
    m.m_strSvfVendor = f.svfVendor;
    m.m_strUsercode = f.usercode;
    m.m_bReinitialize = f.reinitialize != 0;
    m.m_bDebugMode = f.debugMode != 0;
    m.m_bOverrideUES = f.overrideUes != 0;
    if (!f.accessMode.empty())
        m.m_strAccessMode = f.accessMode;
    if (f.flashCopy && IsFlashBehindFpgaMode(f.accessMode))
        m.m_pFlashDevice = std::make_unique<XcfChainDev>(f.flashCopy.get());
    // The model gets objects of its own, so edits in the dialog don't reach the record before
    // TakeDeviceInfo runs. A null source clears the model's option.
    m.m_pMDROption = f.mdr ? std::make_unique<MDROption>(f.mdr.get()) : nullptr;
    m.m_pUSFOption = f.usf ? std::make_unique<USFOption>(f.usf.get()) : nullptr;
    m.m_pSecurityOption = f.security ? std::make_unique<SecurityOption>(f.security.get()) : nullptr;
}

void TakeDeviceInfo(DeviceInfoModel& m, chainview::DeviceInformation& f)
{
    f.name = m.m_strDeviceName;
    f.family = m.m_strFamily;
    f.package = m.m_strPackage;
    f.fullName = m.m_strFullName;
    f.accessMode = m.m_strAccessMode;
    f.flashCopy = m.m_pFlashDevice ? std::make_unique<XcfChainDev>(m.m_pFlashDevice.get()) : nullptr;
    // This pointer only borrows from flashCopy. It must be set after the line above, which
    // destroys the copy it may have pointed to.
    f.loaderRecord = f.flashCopy.get();
    if (m.endResult != 1)
        return;
    f.irLength = m.m_nIRLength;
    f.bypassInstruction = m.m_strBypassInstr;
    f.dataFile = m.m_strDataFile;
    f.readBackFile = m.m_strReadBackFile;
    f.maskFile = m.m_strMaskFile;
    f.fileTime = m.m_strFileTime;
    f.checksum = m.m_strChecksum;
    f.operation = m.m_strOperation;
    f.pon = m.m_strPON;
    f.vendor = m.m_strVendor;
    f.description = m.m_strPartDescription;
    f.deviceComm = m.m_strComm;
    f.chainComm = m.m_strChainComm;
    f.deviceId = m.m_dwDeviceID;
    f.byteShift = m.m_bByteShiftControl ? 1 : 0;
    f.ioState = m.m_strIOState;
    f.preloadLength = m.m_nBoundaryScanLength;
    f.ioVector = m.m_strIOVector;
    f.ioVectorMask = m.m_strIOVectorMask;
    f.lvds = m.m_strIOLVDS;
    f.bsdlFile = m.m_strBsdlFile;
    f.ioVectorFile = m.m_strIOVectorFile;
    f.autoIncrement = m.m_nAutoIncrement;
    f.tckFrequency = m.m_strTckFrequency;
    f.svfProcessor = m.m_strSvfProcessor;
    f.svfVendor = m.m_strSvfVendor;
    f.usercode = m.m_strUsercode;
    f.reinitialize = m.m_bReinitialize ? 1 : 0;
    f.debugMode = m.m_bDebugMode ? 1 : 0;
    f.overrideUes = m.m_bOverrideUES ? 1 : 0;
    // Moving leaves the model's three pointers null. The flash copy above is duplicated instead,
    // so the model keeps its own.
    f.mdr = std::move(m.m_pMDROption);
    f.usf = std::move(m.m_pUSFOption);
    f.security = std::move(m.m_pSecurityOption);
}

} // namespace dialogs
