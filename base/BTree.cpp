#include "base/BTree.h"
#include "base/FileDoor.h"

#include <cstring>
#include <vector>

BTree::~BTree() = default;

BTree* BTree::InsertChildNode(int position, BTree* child)
{
    if (!child || child->m_pParent || child == this)
        return nullptr;
    if (position < 0 || position >= m_Children.GetCount())
        position = m_Children.GetCount();
    m_Children.Insert(position, child);
    child->m_pParent = this;
    Renumber(position);
    return child;
}

BTree* BTree::InsertChild(int position, BObject* payload)
{
    auto* child = new BTree;
    child->m_pPayload = payload;
    return InsertChildNode(position, child);
}

BTree* BTree::InsertLast(BObject* payload)
{
    return InsertChild(-1, payload);
}

BObject* BTree::Delete()
{
    if (m_Children.GetCount() > 0)
        return nullptr;
    if (BTree* parent = m_pParent) {
        // The position invariant says where this node sits; a derived tree
        // that moved children itself is searched, so no stale link is left.
        int at = m_nPosition;
        if (parent->GetChildNode(at) != this) {
            at = -1;
            for (int i = 0; i < parent->GetChildNumber() && at < 0; ++i)
                if (parent->GetChildNode(i) == this)
                    at = i;
        }
        if (at >= 0) {
            parent->m_Children.Delete(at);
            parent->Renumber(at == m_nPosition ? at : 0);
        }
        m_pParent = nullptr;
        m_nPosition = 0;
    }
    return m_pPayload;
}

BTree* BTree::GetChildNode(int position) const
{
    return static_cast<BTree*>(m_Children.GetAt(position));
}

BObject* BTree::GetChild(int position) const
{
    BTree* child = GetChildNode(position);
    return child ? child->m_pPayload : nullptr;
}

BObject* BTree::GetLastChild() const
{
    return GetChild(m_Children.GetCount() - 1);
}

void BTree::Renumber(int from)
{
    for (int i = from; i < m_Children.GetCount(); ++i)
        GetChildNode(i)->m_nPosition = i;
}

RBTreeNode::~RBTreeNode()
{
    delete[] m_pKey;
}

void RBTreeNode::SetKey(const char* key)
{
    if (!key)
        return;
    std::size_t n = std::strlen(key);
    char* copy = new char[n + 1];
    std::memcpy(copy, key, n + 1);
    delete[] m_pKey;
    m_pKey = copy;
}

RBTree::~RBTree()
{
    // Every node still linked goes; payloads stay with their owners. An
    // explicit stack keeps deep or degenerate trees off the call stack.
    std::vector<RBTreeNode*> pending;
    if (m_pRoot)
        pending.push_back(m_pRoot);
    while (!pending.empty()) {
        RBTreeNode* node = pending.back();
        pending.pop_back();
        if (node->m_pLeft)
            pending.push_back(node->m_pLeft);
        if (node->m_pRight)
            pending.push_back(node->m_pRight);
        delete node;
    }
    m_pRoot = nullptr;
}

RBTreeNode* RBTree::Search(RBTreeNode* start, const char* key) const
{
    if (!key)
        return nullptr;
    RBTreeNode* x = start;
    while (x) {
        int c = std::strcmp(x->m_pKey ? x->m_pKey : "", key);
        if (c == 0)
            return x;
        x = c > 0 ? x->m_pLeft : x->m_pRight;
    }
    return nullptr;
}

namespace {

bool IsRed(const RBTreeNode* n)
{
    return n && n->m_nColor == RBTreeNode::RED;
}

// A child link of a node; the balancing cases are written once for a side
// and its opposite.
using Side = RBTreeNode* RBTreeNode::*;

Side Opposite(Side side)
{
    return side == &RBTreeNode::m_pLeft ? &RBTreeNode::m_pRight : &RBTreeNode::m_pLeft;
}

// Lifts the child of x on side up into x's place; x becomes that child's
// child on the opposite side. Rotate(tree, x, &RBTreeNode::m_pRight) is a
// left rotation. Nothing happens when that child is absent.
void Rotate(RBTree* tree, RBTreeNode* x, Side up)
{
    const Side down = Opposite(up);
    RBTreeNode* y = x->*up;
    if (!y)
        return;
    x->*up = y->*down;
    if (y->*down)
        (y->*down)->m_pParent = x;
    y->m_pParent = x->m_pParent;
    if (!x->m_pParent)
        tree->m_pRoot = y;
    else if (x == x->m_pParent->m_pLeft)
        x->m_pParent->m_pLeft = y;
    else
        x->m_pParent->m_pRight = y;
    y->*down = x;
    x->m_pParent = y;
}

} // namespace

int RBTree::Insert(RBTree* tree, RBTreeNode* node)
{
    if (!tree || !node || !node->m_pKey)
        return 0;
    RBTreeNode* y = nullptr;
    RBTreeNode* x = tree->m_pRoot;
    int c = 0;
    while (x) {
        y = x;
        c = std::strcmp(node->m_pKey, x->m_pKey ? x->m_pKey : "");
        if (c == 0)
            return 0;
        x = c < 0 ? x->m_pLeft : x->m_pRight;
    }
    node->m_pParent = y;
    node->m_pLeft = nullptr;
    node->m_pRight = nullptr;
    if (!y)
        tree->m_pRoot = node;
    else if (c > 0)
        y->m_pRight = node;
    else
        y->m_pLeft = node;
    InsertRB(tree, node);
    return 1;
}

void RBTree::InsertRB(RBTree* tree, RBTreeNode* z)
{
    z->m_nColor = RBTreeNode::RED;
    while (z != tree->m_pRoot && IsRed(z->m_pParent)) {
        RBTreeNode* p = z->m_pParent;
        RBTreeNode* g = p->m_pParent;   // a red parent is never the root
        // The cases mirror each other: near is the side of g that holds p.
        const Side near = p == g->m_pLeft ? &RBTreeNode::m_pLeft : &RBTreeNode::m_pRight;
        const Side far = Opposite(near);
        RBTreeNode* u = g->*far;
        if (IsRed(u)) {
            p->m_nColor = RBTreeNode::BLACK;
            u->m_nColor = RBTreeNode::BLACK;
            g->m_nColor = RBTreeNode::RED;
            z = g;
            continue;
        }
        if (z == p->*far) {
            z = p;
            Rotate(tree, z, far);
            p = z->m_pParent;
        }
        p->m_nColor = RBTreeNode::BLACK;
        g->m_nColor = RBTreeNode::RED;
        Rotate(tree, g, near);
    }
    tree->m_pRoot->m_nColor = RBTreeNode::BLACK;
}

RBTreeNode* RBTree::Minimum(RBTreeNode* node) const
{
    while (node && node->m_pLeft)
        node = node->m_pLeft;
    return node;
}

RBTreeNode* RBTree::Maximum(RBTreeNode* node) const
{
    while (node && node->m_pRight)
        node = node->m_pRight;
    return node;
}

RBTreeNode* RBTree::Succesor(RBTreeNode* node) const
{
    if (!node)
        return nullptr;
    if (node->m_pRight)
        return Minimum(node->m_pRight);
    RBTreeNode* p = node->m_pParent;
    while (p && node == p->m_pRight) {
        node = p;
        p = p->m_pParent;
    }
    return p;
}

RBTreeNode* RBTree::Delete(RBTree* tree, RBTreeNode* z)
{
    if (!tree || !z)
        return nullptr;
    RBTreeNode* y = (!z->m_pLeft || !z->m_pRight) ? z : Succesor(z);
    RBTreeNode* x = y->m_pLeft ? y->m_pLeft : y->m_pRight;
    RBTreeNode* xParent = y->m_pParent;
    if (x)
        x->m_pParent = xParent;
    if (!xParent)
        tree->m_pRoot = x;
    else if (y == xParent->m_pLeft)
        xParent->m_pLeft = x;
    else
        xParent->m_pRight = x;
    if (y != z) {
        z->SetKey(y->m_pKey);
        z->m_pData = y->m_pData;
    }
    if (y->m_nColor == RBTreeNode::BLACK)
        DeleteFixUp(tree, x, xParent);
    y->m_pParent = nullptr;
    y->m_pLeft = nullptr;
    y->m_pRight = nullptr;
    return y;
}

void RBTree::DeleteFixUp(RBTree* tree, RBTreeNode* x, RBTreeNode* parent)
{
    // x may be absent; parent is then the place it would hang from.
    while (x != tree->m_pRoot && !IsRed(x)) {
        if (x)
            parent = x->m_pParent;
        // The cases mirror each other: near is the side of parent that holds x.
        const Side near = x == parent->m_pLeft ? &RBTreeNode::m_pLeft : &RBTreeNode::m_pRight;
        const Side far = Opposite(near);
        RBTreeNode* w = parent->*far;
        if (IsRed(w)) {
            w->m_nColor = RBTreeNode::BLACK;
            parent->m_nColor = RBTreeNode::RED;
            Rotate(tree, parent, far);
            w = parent->*far;
        }
        if (!IsRed(w->m_pLeft) && !IsRed(w->m_pRight)) {
            w->m_nColor = RBTreeNode::RED;
            x = parent;
            parent = x->m_pParent;
            continue;
        }
        if (!IsRed(w->*far)) {
            (w->*near)->m_nColor = RBTreeNode::BLACK;
            w->m_nColor = RBTreeNode::RED;
            Rotate(tree, w, near);
            w = parent->*far;
        }
        w->m_nColor = parent->m_nColor;
        parent->m_nColor = RBTreeNode::BLACK;
        if (w->*far)
            (w->*far)->m_nColor = RBTreeNode::BLACK;
        Rotate(tree, parent, far);
        x = tree->m_pRoot;
    }
    if (x)
        x->m_nColor = RBTreeNode::BLACK;
}

void RBTree::OuputTree(const char* fileName)
{
    if (!fileName)
        return;
    std::FILE* f = bkit::OpenForWriting(fileName, "wt", bkit::WritePermit());
    if (!f)
        return;
    if (m_pRoot)
        OuputTree(f, m_pRoot, 0);
    std::fclose(f);
}

void RBTree::OuputTree(std::FILE* stream, RBTreeNode* node, int level)
{
    if (!node)
        return;
    OuputTree(stream, node->m_pLeft, level + 1);
    OuputTree(stream, node->m_pRight, level + 1);
    std::fprintf(stream, "Level = %d;\t key = %s\n", level, node->m_pKey ? node->m_pKey : "");
}
