#pragma once

// Predicates that sort operation names ("Erase,Program,Verify", "Verify Only",
// "Security EPV with Encryption" ...) into classes. Each takes a
// zero-terminated name, which may be null, and returns 0 when the name is not
// in its class, else the class code. Names compare whole, ignoring the case
// of A-Z except for the names each list marks as exact; no blank is trimmed.

// Programming, verification, erasure and read-back.
int IsProgramInst(const char* name);
int IsBurstInst(const char* name);
int IsVerifyOnlyInst(const char* name);
int IsEraseOnlyInst(const char* name);
int IsReadandSaveInst(const char* name);
int IsReadInst(const char* name);
int IsDisplayIDInst(const char* name);
int IsVerifyIDInst(const char* name);
int IsDisplayUSERCODEInst(const char* name);
int IsVerifyUSERCODEInst(const char* name);
int IsReadDONEInst(const char* name);
int IsProgramDONEInst(const char* name);
int IsEraseDONEInst(const char* name);
int IsCalculateChecksumInst(const char* name);
int IsFlashCalculateChecksumInst(const char* name);
int IsCalculateDataCRCInst(const char* name);
int IsBypassInst(const char* name);
int IsRefreshInst(const char* name);
int IsMDRInst(const char* name);
int IsProgramQelIOInst(const char* name);
int IsVerifyQelIOInst(const char* name);
int IsControlRegisterInst(const char* name);
int IsProgramTAGInst(const char* name);
int IsScanInst(const char* name);
// True when "SRAM" occurs anywhere in the name, in any case.
bool IsSRAMInst(const char* name);

// Security, keys, encryption, flash and slave ports.
int IsSecurityInst(const char* name);
int IsSecurityNeedDataFile(const char* name);
int IsProtectInst(const char* name);
int IsOperationNeedEncryptFile(const char* name);
int IsOperationNeedEncryptKey(const char* name);
int IsOperationNeedFlashProtect(const char* name);
int IsFeatureRowLockOperation(const char* name);
int IsProgramSecureInst(const char* name);
int IsProgramSecurePlusInst(const char* name);
int IsSlaveSPIEncryptionInst(const char* name);
// 1 when "SLAVE" occurs in the name in any case, or for the two SPI enables.
int IsSlaveSPIInst(const char* name);
// Operations on the flash memory: names holding "FLASH", "SLAVE SPI" or
// "I2C" in any case and a list of security operations, but no MDR or
// Kelmix-only operation.
bool IsFlashInst(const char* name);

// The stream packer's one-word code of an operation on a legacy ZEV chain:
// "PV", "PVS", "V", "E", else "NOP".
const char* PackerKeyword(const char* name);
