#pragma once

#include <cstdio>

#include "base/BObjList.h"
#include "base/BObject.h"

// An ordered tree: every object is one node carrying a payload and an ordered
// list of child nodes; a root has no parent. Nodes do not own their payloads,
// and a node does not delete its children: whoever creates nodes deletes
// them. Not copyable.
class BTree : public BObject {
public:
    BTree() = default;
    BTree(const BTree&) = delete;
    BTree& operator=(const BTree&) = delete;
    // Releases the child list only; children and payload stay alive.
    ~BTree() override;

    void SetTreeNode(BObject* payload) { m_pPayload = payload; }
    BObject* GetTreeNode() const { return m_pPayload; }
    // Creates a child node with the payload before the child at position; a
    // position outside 0 to count - 1 appends it. Returns the new node, which
    // the caller deletes.
    BTree* InsertChild(int position, BObject* payload);
    // Creates a child node with the payload at the end and returns it.
    BTree* InsertLast(BObject* payload);
    // A node with children: null, nothing changes. Otherwise the node leaves
    // its parent's child list (a root has none) and its payload is returned;
    // the caller deletes the node.
    BObject* Delete();
    // The payload of the child at position; null outside 0 to count - 1.
    BObject* GetChild(int position) const;
    // The payload of the last child; null without children.
    BObject* GetLastChild() const;
    int GetChildNumber() const { return m_Children.GetCount(); }
    BTree* GetParent() const { return m_pParent; }
    // The node's position among its parent's children; 0 for a root.
    int GetPosition() const { return m_nPosition; }

    // For derived trees that build their own node types: links child (a
    // node without parent) before the child at position (any other position
    // appends) and returns it; null when child is null or already has a parent.
    BTree* InsertChildNode(int position, BTree* child);
    // The child node at position; null outside 0 to count - 1.
    BTree* GetChildNode(int position) const;

protected:
    BTree* m_pParent = nullptr;
    BObject* m_pPayload = nullptr;
    BObjList m_Children;   // the child BTree nodes, in order
    int m_nPosition = 0;

private:
    void Renumber(int from);
};

// A node of an RBTree. The fields are public: the token tree and the
// algorithm processor walk and set them directly.
class RBTreeNode : public BObject {
public:
    enum { BLACK = 0, RED = 1 };

    RBTreeNode() = default;
    RBTreeNode(const RBTreeNode&) = delete;
    RBTreeNode& operator=(const RBTreeNode&) = delete;
    // Releases the key; the payload and the linked nodes are untouched.
    ~RBTreeNode() override;

    // Replaces the key by a copy of the text; null changes nothing.
    void SetKey(const char* key);

    BObject* m_pData = nullptr;       // the object stored under the key, not owned
    int m_nColor = RED;               // RED or BLACK
    char* m_pKey = nullptr;           // owned copy of the key (new[]); set with SetKey
    RBTreeNode* m_pParent = nullptr;
    RBTreeNode* m_pLeft = nullptr;
    RBTreeNode* m_pRight = nullptr;
};

// A red-black search tree over C-string keys in strcmp order; keys are
// unique. The operations that change a tree take the tree to work on as
// their first argument; callers pass the object itself. Payloads are never
// deleted; the destructor deletes every node still in the tree. Not copyable.
class RBTree : public BObject {
public:
    RBTree() = default;
    RBTree(const RBTree&) = delete;
    RBTree& operator=(const RBTree&) = delete;
    ~RBTree() override;

    // The node with an equal key in the subtree of start; null when absent,
    // or when start or key is null.
    RBTreeNode* Search(RBTreeNode* start, const char* key) const;
    // Links node (keyed, without children) into tree and rebalances: 1; 0
    // when an argument or the node's key is null, or the key is present (the
    // node is then not linked).
    int Insert(RBTree* tree, RBTreeNode* node);
    // Unlinks node from tree and rebalances. Returns the node object taken
    // out: node itself, or, when node had two children, its successor, whose
    // key and payload now sit in node. The caller deletes the result. Null
    // when an argument is null.
    RBTreeNode* Delete(RBTree* tree, RBTreeNode* node);
    // Writes one line "Level = %d;\t key = %s\n" per node, children before
    // parents, to the file (text mode); nothing when it cannot be opened.
    void OuputTree(const char* fileName);

    RBTreeNode* m_pRoot = nullptr;

private:
    void OuputTree(std::FILE* stream, RBTreeNode* node, int level);
    void InsertRB(RBTree* tree, RBTreeNode* node);
    void DeleteFixUp(RBTree* tree, RBTreeNode* node, RBTreeNode* parent);
    RBTreeNode* Minimum(RBTreeNode* node) const;
    RBTreeNode* Maximum(RBTreeNode* node) const;
    RBTreeNode* Succesor(RBTreeNode* node) const;
};
