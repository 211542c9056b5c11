/*
 * Exercises two containers declared in the same header: a red-black tree keyed by C strings and an
 * ordered tree of child nodes that carry payload pointers. The red-black tests build trees with
 * MakeNode and Insert, then walk the public node fields themselves, so colours, parent links and
 * key order are checked without relying on the tree's own Search. Invariants and BlackHeight do
 * that walk and hand back a fault text, empty when the rules hold. The later tests follow the
 * stored child positions through inserts and deletes. Nodes taken out with Delete belong to the
 * test, which frees them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/BTree.h"

namespace {

// The tests compare payloads by address, so an object has to outlive the checks on the tree that
// points at it; value only tells instances apart.
struct Payload : BObject {
    explicit Payload(int v) : value(v) {}
    int value;
};

// The node comes from new. Once Insert has returned 1 it is part of the tree; when Insert refuses
// it, the caller still has to free it.
RBTreeNode* MakeNode(const std::string& key)
{
    auto* node = new RBTreeNode;
    node->SetKey(key.c_str());
    return node;
}

// Checks every red-black rule below node; returns its black height, or -1.
int BlackHeight(const RBTreeNode* node, const char* low, const char* high, std::string& fault)
{
    // An empty link counts as one black node, so a red leaf has height 1 and a black leaf height
    // 2.
    if (!node)
        return 1;
    // The bounds come from all ancestors, not just the parent, so a key that is right for its
    // parent but on the wrong side of the root is caught. Equality is a fault too, which rules out
    // duplicates.
    if (low && std::strcmp(node->m_pKey, low) <= 0)
        fault = "order";
    if (high && std::strcmp(node->m_pKey, high) >= 0)
        fault = "order";
    for (const RBTreeNode* child : {node->m_pLeft, node->m_pRight}) {
        if (child && child->m_pParent != node)
            fault = "parent link";
        if (child && node->m_nColor == RBTreeNode::RED && child->m_nColor == RBTreeNode::RED)
            fault = "red red";
    }
    // Going left, this node's key becomes the upper bound; going right, the lower one. The walk
    // goes on after a fault, so the text holds the last one written.
    int l = BlackHeight(node->m_pLeft, low, node->m_pKey, fault);
    int r = BlackHeight(node->m_pRight, node->m_pKey, high, fault);
    if (l != r)
        fault = "black height";
    return l + (node->m_nColor == RBTreeNode::BLACK ? 1 : 0);
}

// An empty result means that no rule is broken, which also holds for a tree without a root. The
// root is checked here because BlackHeight compares parents and colours only between a node and
// its children.
std::string Invariants(const RBTree& tree)
{
    std::string fault;
    if (tree.m_pRoot) {
        if (tree.m_pRoot->m_nColor != RBTreeNode::BLACK)
            fault = "red root";
        if (tree.m_pRoot->m_pParent)
            fault = "root parent";
        BlackHeight(tree.m_pRoot, nullptr, nullptr, fault);
    }
    return fault;
}

// Zero padding makes strcmp order match number order: 9 becomes k000009 and sorts before k000010,
// whereas unpadded k9 would sort after k10. This holds for 0 to 999999.
std::string Key(int i)
{
    char text[16];
    std::snprintf(text, sizeof text, "k%06d", i);
    return text;
}

} // namespace

TEST(RBTree, SmallTreesTakeTheSameShapeWhateverTheOrder)
{
    // With "bac" the root is already the middle key. "abc" and "cba" would form a chain of three,
    // so they need a rotation and a recolouring to reach the same shape.
    for (const char* order : {"bac", "abc", "cba"}) {
        RBTree tree;
        for (const char* p = order; *p; ++p)
            ASSERT_EQ(tree.Insert(&tree, MakeNode(std::string(1, *p))), 1);
        ASSERT_NE(tree.m_pRoot, nullptr);
        EXPECT_STREQ(tree.m_pRoot->m_pKey, "b") << order;
        EXPECT_EQ(tree.m_pRoot->m_nColor, RBTreeNode::BLACK);
        ASSERT_NE(tree.m_pRoot->m_pLeft, nullptr);
        ASSERT_NE(tree.m_pRoot->m_pRight, nullptr);
        EXPECT_STREQ(tree.m_pRoot->m_pLeft->m_pKey, "a");
        EXPECT_STREQ(tree.m_pRoot->m_pRight->m_pKey, "c");
        EXPECT_EQ(tree.m_pRoot->m_pLeft->m_nColor, RBTreeNode::RED);
        EXPECT_EQ(tree.m_pRoot->m_pRight->m_nColor, RBTreeNode::RED);
    }
}

TEST(RBTree, InsertRefusesDuplicatesAndNullsAndSearchFinds)
{
    RBTree tree;
    for (const char* k : {"b", "a", "c"})
        tree.Insert(&tree, MakeNode(k));
    // This node lives on the stack, so the refusal matters twice: had the tree linked it, the tree
    // would hold an address that dies with the test.
    RBTreeNode dup;
    dup.SetKey("a");
    EXPECT_EQ(tree.Insert(&tree, &dup), 0);
    EXPECT_EQ(dup.m_pParent, nullptr);
    EXPECT_NE(tree.m_pRoot->m_pLeft, &dup);
    // No SetKey call, so m_pKey is null and there is nothing to order the node by.
    RBTreeNode keyless;
    EXPECT_EQ(tree.Insert(&tree, &keyless), 0);
    EXPECT_EQ(tree.Insert(&tree, nullptr), 0);
    EXPECT_EQ(tree.Insert(nullptr, &keyless), 0);

    RBTreeNode* c = tree.Search(tree.m_pRoot, "c");
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->m_pKey, "c");
    EXPECT_EQ(tree.Search(tree.m_pRoot, "d"), nullptr);
    EXPECT_EQ(tree.Search(nullptr, "a"), nullptr);
    EXPECT_EQ(tree.Search(tree.m_pRoot, nullptr), nullptr);
}

TEST(RBTree, StaysBalancedAfterManyAscendingInserts)
{
    // Ascending keys are the worst case for a search tree that does not rebalance: it would become
    // a chain 100000 nodes deep.
    const int n = 100000;
    RBTree tree;
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(tree.Insert(&tree, MakeNode(Key(i))), 1);
    EXPECT_EQ(Invariants(tree), "");
    // Shortest and longest root-to-leaf paths within a factor of two.
    int shortest = n, longest = 0;
    // Depth counts nodes, with the root at 1. The explicit stack replaces recursion, and the order
    // of the visits does not matter for a minimum and a maximum.
    std::vector<std::pair<const RBTreeNode*, int>> stack{{tree.m_pRoot, 1}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        // A path ends at any empty link, so a node with one child counts as well as a leaf.
        if (!node->m_pLeft || !node->m_pRight) {
            shortest = std::min(shortest, depth);
            longest = std::max(longest, depth);
        }
        if (node->m_pLeft)
            stack.push_back({node->m_pLeft, depth + 1});
        if (node->m_pRight)
            stack.push_back({node->m_pRight, depth + 1});
    }
    // Every path holds the same number of black nodes and no two reds in a row, so the longest can
    // at most alternate colours and double the shortest.
    EXPECT_LE(longest, 2 * shortest);
    EXPECT_LE(longest, 2 * 17);   // 2 log2(n + 1)
    // The stride samples 101 keys, from 0 to 99700.
    for (int i = 0; i < n; i += 997)
        ASSERT_NE(tree.Search(tree.m_pRoot, Key(i).c_str()), nullptr) << i;
}

TEST(RBTree, DeletingATwoChildNodeReturnsItsSuccessor)
{
    RBTree tree;
    Payload pa(1), pb(2), pc(3);
    // Listed in insertion order, beside keys: "b" gets pb, "a" gets pa and "c" gets pc.
    Payload* payloads[] = {&pb, &pa, &pc};
    const char* keys[] = {"b", "a", "c"};
    for (int i = 0; i < 3; ++i) {
        RBTreeNode* node = MakeNode(keys[i]);
        node->m_pData = payloads[i];
        tree.Insert(&tree, node);
    }
    RBTreeNode* root = tree.m_pRoot;
    // The root "b" has two children, so its successor's key and data move into the root node, and
    // the node that held "c" is unlinked and returned. A caller must free the returned node, not
    // the one it passed in.
    RBTreeNode* out = tree.Delete(&tree, root);
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out, root);
    EXPECT_STREQ(out->m_pKey, "c");
    EXPECT_STREQ(root->m_pKey, "c");
    EXPECT_EQ(root->m_pData, &pc);
    EXPECT_EQ(tree.Search(tree.m_pRoot, "b"), nullptr);
    EXPECT_NE(tree.Search(tree.m_pRoot, "a"), nullptr);
    EXPECT_NE(tree.Search(tree.m_pRoot, "c"), nullptr);
    EXPECT_EQ(Invariants(tree), "");
    delete out;
    EXPECT_EQ(tree.Delete(nullptr, root), nullptr);
    EXPECT_EQ(tree.Delete(&tree, nullptr), nullptr);
}

TEST(RBTree, DeletingTheOnlyNodeEmptiesTheTree)
{
    RBTree tree;
    RBTreeNode* only = MakeNode("x");
    tree.Insert(&tree, only);
    // Without two children there is no successor to move, so the node passed in is the node that
    // comes back.
    EXPECT_EQ(tree.Delete(&tree, only), only);
    EXPECT_EQ(tree.m_pRoot, nullptr);
    delete only;
}

TEST(RBTree, RandomInsertsAndDeletesKeepTheRules)
{
    // The fixed seed gives the same sequence on each run, so a reported step can be reproduced.
    std::mt19937 rng(7);
    RBTree tree;
    std::vector<int> present;
    for (int step = 0; step < 4000; ++step) {
        // About two steps in three insert, so the tree grows while deletes still happen often.
        // With nothing present a delete has no candidate, hence the forced insert.
        if (present.empty() || rng() % 3 != 0) {
            int k = static_cast<int>(rng() % 5000);
            RBTreeNode* node = MakeNode(Key(k));
            if (tree.Insert(&tree, node) == 1)
                present.push_back(k);
            else
                delete node;   // a duplicate key is not linked
        } else {
            std::size_t at = rng() % present.size();
            RBTreeNode* node = tree.Search(tree.m_pRoot, Key(present[at]).c_str());
            ASSERT_NE(node, nullptr);
            // The result is freed rather than node, since a two-child delete hands back a
            // different node and keeps this one linked.
            delete tree.Delete(&tree, node);
            present.erase(present.begin() + static_cast<long>(at));
        }
        // The check walks the whole tree, so it runs on every 250th step only.
        if (step % 250 == 0) {
            ASSERT_EQ(Invariants(tree), "") << "step " << step;
        }
    }
    EXPECT_EQ(Invariants(tree), "");
    for (int k : present)
        ASSERT_NE(tree.Search(tree.m_pRoot, Key(k).c_str()), nullptr) << k;
}

TEST(RBTree, OutputListsChildrenBeforeParents)
{
    // One folder per process: other builds may run this test at the same time.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bkit_rbtree_out_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string full = (dir / "tree.txt").string();
    const std::string empty = (dir / "empty.txt").string();

    RBTree tree;
    for (const char* k : {"b", "a", "c"})
        tree.Insert(&tree, MakeNode(k));
    tree.OuputTree(full.c_str());
    RBTree none;
    none.OuputTree(empty.c_str());

    std::ifstream in(full);
    std::stringstream text;
    text << in.rdbuf();
    // Both children are written before their parent, and the level counts down from the root at 0.
    EXPECT_EQ(text.str(), "Level = 1;\t key = a\nLevel = 1;\t key = c\nLevel = 0;\t key = b\n");
    EXPECT_TRUE(std::filesystem::exists(empty));
    EXPECT_EQ(std::filesystem::file_size(empty), 0u);
    std::filesystem::remove_all(dir);
}

TEST(RBTreeNode, SetKeyCopiesTheTextAndIgnoresNull)
{
    RBTreeNode node;
    EXPECT_EQ(node.m_nColor, RBTreeNode::RED);
    EXPECT_EQ(node.m_pKey, nullptr);
    char text[] = "alpha";
    node.SetKey(text);
    text[0] = 'X';
    EXPECT_STREQ(node.m_pKey, "alpha");
    node.SetKey(nullptr);
    EXPECT_STREQ(node.m_pKey, "alpha");
    node.SetKey("beta");
    EXPECT_STREQ(node.m_pKey, "beta");
}

TEST(BTree, ChildPositionsFollowInsertsAndDeletes)
{
    Payload p0(0), p1(1), p2(2), p3(3);
    BTree root;
    BTree* a = root.InsertLast(&p0);
    BTree* b = root.InsertLast(&p1);
    BTree* c = root.InsertLast(&p2);
    EXPECT_EQ(a->GetPosition(), 0);
    EXPECT_EQ(b->GetPosition(), 1);
    EXPECT_EQ(c->GetPosition(), 2);
    EXPECT_EQ(c->GetParent(), &root);

    // Inserting at 0 must renumber every later sibling: a, b and c go from 0, 1, 2 to 1, 2, 3.
    BTree* first = root.InsertChild(0, &p3);
    EXPECT_EQ(first->GetPosition(), 0);
    EXPECT_EQ(a->GetPosition(), 1);
    EXPECT_EQ(b->GetPosition(), 2);
    EXPECT_EQ(c->GetPosition(), 3);
    EXPECT_EQ(root.GetChild(0), &p3);

    // Delete detaches the node and returns its payload; the node object itself is left for the
    // caller to free.
    EXPECT_EQ(a->Delete(), &p0);
    EXPECT_EQ(a->GetParent(), nullptr);
    delete a;
    ASSERT_EQ(root.GetChildNumber(), 3);
    EXPECT_EQ(first->GetPosition(), 0);
    EXPECT_EQ(b->GetPosition(), 1);
    EXPECT_EQ(c->GetPosition(), 2);
    EXPECT_EQ(root.GetChild(1), &p1);
    EXPECT_EQ(root.GetLastChild(), &p2);
    EXPECT_EQ(root.GetChild(7), nullptr);
    EXPECT_EQ(root.GetChild(-1), nullptr);

    BTree* out = root.InsertChild(99, &p0);   // out of range appends
    EXPECT_EQ(out->GetPosition(), 3);

    for (BTree* n : {first, b, c, out})
        delete n;
}

TEST(BTree, DeleteRefusesANodeWithChildrenAndToleratesARoot)
{
    Payload p(1), q(2);
    BTree root;
    root.SetTreeNode(&p);
    BTree* child = root.InsertLast(&q);
    // A null result here means refused: the child stays attached. Once the child has left, the
    // same call returns the root's payload.
    EXPECT_EQ(root.Delete(), nullptr);
    EXPECT_EQ(root.GetChildNumber(), 1);
    EXPECT_EQ(child->Delete(), &q);
    EXPECT_EQ(root.GetChildNumber(), 0);
    EXPECT_EQ(root.GetLastChild(), nullptr);
    EXPECT_EQ(root.Delete(), &p);   // a root without children: nothing to leave
    delete child;
}

namespace {
// A derived tree that reorders its children without renumbering them.
struct SwappingTree : BTree {
    // Needs at least two children. Only the slots change, so each moved child keeps the position
    // number it had before.
    void SwapFirstTwo()
    {
        BObject* first = m_Children.GetAt(0);
        m_Children.SetAt(0, m_Children.GetAt(1));
        m_Children.SetAt(1, first);
    }
};
} // namespace

TEST(BTree, DeleteLeavesNoLinkBehindWhenAPositionIsStale)
{
    Payload p(1), q(2);
    SwappingTree root;
    BTree* a = root.InsertLast(&p);
    BTree* b = root.InsertLast(&q);
    root.SwapFirstTwo();   // a still says position 0 but sits at 1
    // Slot 0 now holds b. Removing by the stored number alone would take out b and leave the root
    // pointing at a, which is freed below.
    EXPECT_EQ(a->Delete(), &p);
    ASSERT_EQ(root.GetChildNumber(), 1);
    EXPECT_EQ(root.GetChild(0), &q);
    EXPECT_EQ(b->GetPosition(), 0);
    delete a;
    delete b;
}
