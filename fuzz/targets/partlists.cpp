// The part lists of the device predicates: any file, read and looked up.
#include "fuzz/FuzzSupport.h"
#include "rules/PartLists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rules::PartLists lists;
    if (!lists.Load(fuzz::WriteInput("PartLists.txt", data, size)))
        return 0;
    for (const char* list : {"", "Parts", "a"}) {
        for (const std::string& entry : lists.Entries(list))
            if (entry.find('\0') == std::string::npos) // the lookup takes a C text
                fuzz::Require(lists.Contains(list, entry.c_str()), "every entry of a list is found in it");
        lists.Contains(list, "XC2C256");
    }
    return 0;
}
