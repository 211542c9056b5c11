#pragma once

// qorSVF: one JEDEC file into an SVF file for one device and operation,
// without a cable: the device database, the device's algorithm composed
// from its template, the fuse data, and the algorithm played into SVF.

// programDir: where the DTDs, "ErrorList.txt" and "DataBase/" are;
// deviceName: a full name or a package's part-order number; operationCode:
// PV, JPV, V, E, NOP ... (any case). 0 when the SVF file was written (or the
// device needs none: the file is then empty), 5 when no device matches,
// else a negative code. The output is replaced only when it is complete;
// on a failure an existing file stays as it was.
extern "C" int fnQorSVF(const char* programDir, const char* deviceName, const char* operationCode,
                        const char* jedecPath, const char* outputPath);
