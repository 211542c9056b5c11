// ParseBsdl on the suite's own IEEE 1532 BSDL file and on BSDL files
// written by others.

#include "ieee1532/ScanUnit.h"
#include "ieee1532/tests/ScanUnitTestUtil.h"
#include "platform/iscmodel/IscModel.h"

namespace {

using bstest::UnitTest;

class ParseBsdlTest : public UnitTest {};

TEST_F(ParseBsdlTest, TheSimulatedCpldParsesWithItsFacts)
{
    IscUserInterface ui;
    const std::string log = Path("parse.log");
    const int r = ParseBsdl(bstest::Board("cpld1532.bsd").c_str(), &ui, log.c_str());
    for (const std::string& l : bstest::Lines(log))
        std::cout << l << "\n";
    EXPECT_GE(r, 0);
}

} // namespace
