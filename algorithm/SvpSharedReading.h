#pragma once

#include <memory>
#include <string>
#include <vector>

#include "algorithm/SVPFileStructure.h"
#include "algorithm/SvpComposer.h"

class SvpReader;

// One reading of a composed algorithm for the devices of a chain whose
// compositions differ only in their marked values (the chain frame around
// each device, its save-file name): the marked text is read once, and each
// device's values are put into the statements that hold the marks before
// the device runs. The readings of the last few marked texts are kept, so
// that a chain whose device kinds take turns reads each kind once.
class SvpSharedReading {
public:
    // The readings kept at most.
    static constexpr std::size_t kKept = 8;

    // The reading that runs `composition` with its values in place; the same
    // object for the same marked text while it is kept. The marked text is read
    // from `scratchFile`, written for it and removed after; `directory`
    // holds the format's DTD. Null when the composition has no marked form or
    // its marks do not each stand in one plain statement of the script: the
    // caller then reads the device's own file.
    std::shared_ptr<SvpReader> For(const SvpMarkedComposition& composition, const std::string& scratchFile,
                                   const char* directory);

private:
    struct Site {
        SVPFileStructure::SVPInstructionNode* record;
        std::string marked; // the statement as the marked text has it
    };
    struct Reading {
        std::string text;
        std::shared_ptr<SvpReader> reader; // null: the text has no shared reading
        std::vector<Site> sites;
    };
    static bool Read(const SvpMarkedComposition& composition, const std::string& scratchFile, const char* directory,
                     Reading& out);
    static bool CollectSites(const SVPFileStructure* node, std::vector<Site>& sites);

    std::vector<Reading> m_readings; // the one used last first
};
