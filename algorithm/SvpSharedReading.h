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
// the device runs. A device whose marked text differs from the one held
// makes a new reading.
class SvpSharedReading {
public:
    // The reading that runs `composition` with its values in place; it stays
    // the same object while the marked text does. The marked text is read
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
    bool Read(const SvpMarkedComposition& composition, const std::string& scratchFile, const char* directory);
    bool CollectSites(const SVPFileStructure* node);

    std::string m_text;
    std::shared_ptr<SvpReader> m_reader; // null: the text held has no shared reading
    std::vector<Site> m_sites;
};
