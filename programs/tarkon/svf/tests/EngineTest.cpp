#include <gtest/gtest.h>

#include "chain/XcfProject.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/svf/GenerateSVF.h"

TEST(Engine, SetProjectKeepsADeepCopyAndNullChangesNothing)
{
    tarkon::ShellContext context;
    CGenerateSVFDlg engine(context);
    EXPECT_EQ(engine.SetProject(nullptr), nullptr);
    XcfProject project;
    XcfProject* copy = engine.SetProject(&project);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &project);
    EXPECT_EQ(engine.m_pProject.get(), copy);
    engine.DeleteTempFiles();
    EXPECT_EQ(engine.m_pProject, nullptr);
}
