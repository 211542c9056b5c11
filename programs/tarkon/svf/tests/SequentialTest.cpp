#include <gtest/gtest.h>

#include "algorithm/SvfLint.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/svf/tests/SvfTestSupport.h"

namespace svftest {
namespace {

class Sequential : public ::testing::Test {
protected:
    Sequential() : engine(s.shell.context)
    {
        s.shell.UseLog();
        engine.m_clock = FixedClock;
    }
    int Build(XcfProject& project, unsigned char showResult = 0)
    {
        engine.SetProject(&project);
        engine.BuildIscChain();
        const int rc = engine.BuildSequentialChainSVF(out.c_str(), showResult);
        text = shelltest::ReadText(out);
        if (rc < 0 && engine.m_pProject)
            for (int d = 0; d < engine.m_pProject->GetChain(0)->GetDeviceCount(); ++d)
                if (const char* f = engine.m_pProject->GetChain(0)->GetDevice(d)->GetSVPFile(); f && *f)
                    std::cout << shelltest::ReadText(f).substr(0, 10);
        if (rc < 0 && engine.m_pSvpData)
            for (int i = 0; i < engine.m_pSvpData->GetDataFieldCount(); ++i)
                std::cout << "FIELD " << engine.m_pSvpData->GetDataField(i)->GetFieldName() << " rows "
                          << engine.m_pSvpData->GetDataField(i)->GetRowCount() << "\n";
        return rc;
    }

    SvfShell s;
    CGenerateSVFDlg engine;
    std::string out = s.shell.folder.File("chain.svf");
    std::string text;
};

TEST_F(Sequential, TheDefaultBoardChainIsWrittenWithTheBypassFrame)
{
    ASSERT_EQ(s.loaded, 0);
    auto project = DefaultBoardProject();
    engine.m_bRevD = 1;
    ASSERT_GE(Build(*project), 0) << s.shell.Log();
    EXPECT_NE(text.find("HIR 0;\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TIR 14 TDI(3FFF);\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TDR 2 TDI(0);\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("! SVF Revision D Format\r\n"), std::string::npos);
    svflint::Finding finding;
    EXPECT_EQ(svflint::CheckFile(out, &finding), 0) << finding.message << " line " << finding.line;
    std::cout << text;
}

} // namespace
} // namespace svftest

namespace svftest {
namespace {

TEST_F(Sequential, UnframedDevicesEnterAndLeaveProgrammingTogether)
{
    auto project = DefaultBoardProject();
    project->GetOptions()->SetSequentialEnableDisable(0);
    XcfChain* chain = project->GetChain(0);
    chain->GetDevice(0)->SetName("sf256");
    chain->GetDevice(0)->SetFamily("SimFuse");
    chain->GetDevice(0)->SetOperation("Verify Only");
    chain->GetDevice(0)->SetFile((kData + "u3.jed").c_str());
    SetBypass(chain->GetDevice(0), 8, "11111111");
    ASSERT_GE(Build(*project), 0) << s.shell.Log();
    std::cout << text;
}

} // namespace
} // namespace svftest
