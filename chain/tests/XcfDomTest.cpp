/*
 * Checks the codec's DOM mode, in which Read yields a tree of nodes and leaves the project null,
 * and Write returns 0 without touching the file. Trees are compared through Shape, which flattens
 * names, positions and nesting into one string, so copies can be matched without comparing
 * pointers.
 */
#include <gtest/gtest.h>

#include <string>

#include "XcfTestSupport.h"
#include "chain/XCFDomTree.h"

using namespace xcftest;

namespace {

// Every node's name and position, and that each child's parent is its node.
void Shape(const BTree* node, std::string& out)
{
    // A node A at position 0 with one child B at position 1 gives "A@0(B@1())". Attributes are not
    // part of the string, so equal shapes say nothing about them.
    const auto* payload = dynamic_cast<const DOMNode*>(node->GetTreeNode());
    out += payload ? payload->GetNodeName() : "?";
    out += "@" + std::to_string(node->GetPosition()) + "(";
    for (int i = 0; i < node->GetChildNumber(); ++i) {
        const BTree* child = node->GetChildNode(i);
        // An exclamation mark cannot occur in an XML name, so finding one in the result means a
        // wrong parent link.
        if (child->GetParent() != node)
            out += "!";
        Shape(child, out);
    }
    out += ")";
}

TEST(XcfDom, ReadBuildsACopyOfTheWholeDocumentAndNoProject)
{
    XcfCodec codec;
    const std::string path = DataFile("full.xcf");
    ASSERT_EQ(codec.InitXCFFile(path.c_str(), ProgramDir(), "READ"), 0);
    codec.UseDOM(1);
    ASSERT_EQ(codec.Read(), 0);
    EXPECT_EQ(codec.GetXCF(), nullptr);
    const XCFDomTree* tree = codec.GetXCFDomTree();
    ASSERT_TRUE(tree);
    ASSERT_TRUE(tree->GetDOMNode());
    EXPECT_STREQ(tree->GetDOMNode()->GetNodeName(), "qorXCF");
    EXPECT_STREQ(tree->GetDOMNode()->GetNodeAttributeValue("version"), "2.4 build 17");

    std::string walker, copy;
    Shape(codec.GetDOMRoot(), walker);
    Shape(tree, copy);
    EXPECT_EQ(copy, walker);
    EXPECT_EQ(copy.find('!'), std::string::npos);
    EXPECT_NE(copy.find("FlashDevice@4("), std::string::npos) << copy;

    // A copy made through another codec owns its own nodes.
    XcfCodec other;
    other.SetXCFDomTree(tree);
    ASSERT_TRUE(other.GetXCFDomTree());
    EXPECT_NE(other.GetXCFDomTree(), tree);
    // Equal shapes alone would also hold for a shared tree; the differing addresses show that tree
    // and root node were duplicated.
    EXPECT_NE(other.GetXCFDomTree()->GetDOMNode(), tree->GetDOMNode());
    std::string again;
    Shape(other.GetXCFDomTree(), again);
    EXPECT_EQ(again, copy);
    other.SetXCFDomTree(nullptr);
    EXPECT_EQ(other.GetXCFDomTree(), nullptr);

    XCFDomTree assigned;
    assigned = *tree;
    // Assignment is a separate path from SetXCFDomTree and has to give the same shape.
    std::string viaAssign;
    Shape(&assigned, viaAssign);
    EXPECT_EQ(viaAssign, copy);
}

TEST(XcfDom, WriteInDomModeWritesNothing)
{
    TempDir dir;
    const auto path = dir / "dom.xcf";
    Spit(path, "before");
    XcfCodec codec;
    ASSERT_EQ(codec.InitXCFFile(path.string().c_str(), ProgramDir(), "WRITE"), 0);
    codec.UseDOM(1);
    XcfProject project;
    codec.SetXCF(&project);
    EXPECT_EQ(codec.Write(), 0);
    EXPECT_EQ(Slurp(path), "before");
}

TEST(XcfDom, AMalformedFileLeavesTheTreeAsItWas)
{
    TempDir dir;
    const auto path = dir / "bad.xcf";
    Spit(path, "<qorXCF><Chain>");
    XcfCodec codec;
    ASSERT_EQ(codec.InitXCFFile(path.string().c_str(), ProgramDir(), "READ"), 0);
    codec.UseDOM(1);
    EXPECT_LT(codec.Read(), 0);
    EXPECT_EQ(codec.GetXCFDomTree(), nullptr);
}

} // namespace
