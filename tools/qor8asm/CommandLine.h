#pragma once

namespace pelto8 {

// The qor8asm program: its options and source file as argv gives them, the
// image to the output file or standard output, messages to the error
// stream. The exit code: 0, 1 for an error of the source or its files, -1
// for one of the command line.
int RunAssemblerCommandLine(int argc, char** argv);

} // namespace pelto8
