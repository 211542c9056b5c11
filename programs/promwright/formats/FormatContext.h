#pragma once

#include "programs/promwright/formats/CBitstreamEncryptionMap.h"
#include "programs/promwright/formats/FamilyLists.h"

class CSettings;

// What the objects of one merge format class share while the output format
// changes (the new object is made before the old one goes): the hex kind,
// the count of live objects, the items and the encryption map.
struct MergeClassState {
    int hexKind = 100;
    int live = 0;
    CSettings* mirror = nullptr;
    CSettings* mergeFormat = nullptr;
    CSettings* frequency = nullptr; // child of mergeFormat
    CSettings* vondraPin = nullptr; // child of mergeFormat
    CSettings* fileSize = nullptr;  // merge-split only
    CBitstreamEncryptionMap encryption;
};

// The output formats' state of one main window: the template-family lists
// and the class-wide state of the merge and merge-split formats.
struct CFormatContext {
    CTemplateFamilies families;
    MergeClassState merge;
    MergeClassState mergeSplit;
};
