#pragma once

// A fuse-data field as text for the round trips: its name, then each row's
// width and bytes.
#include <string>

#include "fusedata/SvpData.h"

namespace fuzz {

inline std::string FieldText(SVFDataField& field)
{
    std::string s = std::string(field.GetFieldName()) + ":";
    for (int r = 1; r <= field.GetRowCount(); ++r) {
        BByteBuffer* row = field.GetRow(r);
        s += " " + std::to_string(field.GetRowWidth(r)) + "/";
        for (unsigned b = 0; row != nullptr && b < row->GetTotalSize(); ++b)
            s += static_cast<char>(row->ReadData(static_cast<int>(b)));
    }
    return s + "\n";
}

} // namespace fuzz
