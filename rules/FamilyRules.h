#pragma once

#include <string>

class DeviceInfo;
class FamilyList;
class XcfChainDev;

// Predicates that sort device families, parts and configuration modes.
// Names are zero-terminated texts and may be null (which gives 0 or false).

// 1 when the family name holds "narv" in any case.
int IsNarvFamily(const char* family);
// Short part codes of the devices on the older ZEV interface.
int IsZEVDevice(const char* code);
// Part names and short codes of the devices on both the ZEV and the JTAG interface.
int IsDualDevice(const char* name);
// True when the placeholder device counts as bypassed for kind 1-6 of
// processing; any other kind gives false.
bool IsBypassDevice(const XcfChainDev* device, int kind);
bool IsBypassDevice(const DeviceInfo* device, int kind);
// True when the record is not null and marked hidden.
bool IsHidenFamily(const FamilyList* family);
// 0, or the group 1-4 of FPGA families whose SPI flash goes through the FPGA.
int IsDirectSPIDevice(const char* family);
// The operation a flash loader's own device runs while its flash is reached
// through it: the SPI access of its family's group (a Rovip3 in a slave SPI
// access mode its slave SPI ID check), else Bypass. An operation that the
// loader's family, where one is given, does not offer is Bypass too: in
// bypass the flash algorithm still reaches the flash through the FPGA's SPI
// instruction, while an operation without an algorithm would stop the run
// before the flash is reached.
std::string FlashLoaderOperation(const char* loaderFamily, const std::string& accessMode, const FamilyList* family);
// 0, or 1-2 for the parallel-flash pseudo families.
int IsParallelFlashDevice(const char* family);
int IsMRAMFamily(const char* family);
int IsDunorFamily(const char* family);
int IsDunor1Family(const char* family);
int IsRovip3Family(const char* family);
int IsJuvo2Family(const char* family);
int IsZelmoPlusFamily(const char* family);
int IsVorpelFamily(const char* family);
// Part names of the Juvo-type device inside the Vostrel devices.
int IsZelmoPlusJuvoDevice(const char* name);
// Part names of the second-generation power and platform managers.
int IsZelmoIIDevice(const char* name);
// 1 when the configuration-mode name holds "SPIM" in any case.
int IsSPImMode(const char* mode);
// The device's operation as a turbo stream runs it: "FLASH Kelmix" and
// "XFLASH Kelmix" of a device whose MDR PROGRAMN pin is "QorEN" take their
// QOREN form (" QOREN", or " QOREN And TRST" with MDR TRST "TRUE"); every
// other operation stays as it is.
std::string KelmixQorenOperation(const XcfChainDev* device);
// The same for a generated turbo file (SVF, STAPL, slim TKE), whose
// templates also hold the QOREN forms of "XFLASH Program and Kelmix";
// operation is what the device runs there.
std::string KelmixQorenFileOperation(const XcfChainDev* device, const std::string& operation);
