#pragma once

// The engine's entry into the SVF-to-TKE converter: one chain of a project
// whose SVF device is the only real one, compiled into a TKE 12.1 file.

class XcfProject;

// Results besides the converter's own codes.
constexpr int kSvf2TkeNoForm = -20; // the chain has no TKE 12.1 form: play the SVF instead

// Compiles the chain of `project` that holds a "JTAG-SVF" device into the
// TKE file at `tkePath`: "JTAG-SVF" devices become the SVF inputs (clock and
// vendor from their options), "JTAG" devices bypassed devices. -20 when the
// project has no such chain or the chain holds another kind of device; any
// other negative value is a failure (the file at `tkePath` is left as it
// was); 0 when the file was written. The scratch directory and the other
// arguments are accepted as the engine hands them over and not needed.
extern "C" int fnTSvf2Tke(XcfProject* project, const char* tkePath, const char* scratchDir, int reserved1,
                          void* reserved2, int reserved3, int reserved4, int sequentialEnableDisable, int deGlitch,
                          int reserved5);
