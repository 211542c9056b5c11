/*
 * Checks the job model by building projects, chains and boards in memory and comparing what their
 * getters return. AddBoards fills a chain and Order flattens it into one string, so a single
 * comparison covers both the sequence of boards and their numbering. The cases cover defaults,
 * reordering, insertion and removal, index limits, and copies that must stay valid once their
 * source is gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "programs/fleet/JOBProject.h"

namespace {

// The boards' references in list order, and their positions.
std::string Order(const JOBChain& chain)
{
    std::string out;
    for (int i = 0; i < chain.GetBoardCount(); ++i) {
        const JOBChainBoard* b = chain.GetBoard(i);
        // A board without a reference shows as "?", because building a std::string from null is
        // undefined. Board "A" at position 1 gives "A1 ".
        out += std::string(b->GetRef() ? b->GetRef() : "?") + std::to_string(b->GetPos()) + " ";
    }
    return out;
}

void AddBoards(JOBChain& chain, const std::vector<std::pair<const char*, uint16_t>>& boards)
{
    for (const auto& [ref, pos] : boards) {
        // The chain keeps the board; the pointer is only borrowed to fill it in.
        JOBChainBoard* b = chain.NewBoard();
        b->SetRef(ref);
        b->SetPos(pos);
    }
}

TEST(JobModel, NewObjectsHoldTheirDefaults)
{
    JOBProject project;
    EXPECT_STREQ(project.GetVersion(), "1.0");
    EXPECT_STREQ(project.GetComment(), "");
    EXPECT_EQ(project.GetLotNumber(), nullptr);
    EXPECT_TRUE(project.GetSerialProgramMode());
    EXPECT_EQ(project.GetCounter(), 0);
    // A null version leaves the default "1.0" in place, while a null reference, further down,
    // turns an unset one into an empty string.
    project.SetVersion(nullptr);
    EXPECT_STREQ(project.GetVersion(), "1.0");

    JOBChainBoard board;
    EXPECT_EQ(board.GetPos(), 0);
    EXPECT_FALSE(board.GetActive());
    EXPECT_EQ(board.GetRef(), nullptr);
    board.SetRef(nullptr);
    ASSERT_NE(board.GetRef(), nullptr);
    EXPECT_STREQ(board.GetRef(), "");
}

TEST(JobModel, SortAndFlipPutTheBoardsInOrder)
{
    JOBChain chain;
    AddBoards(chain, {{"C", 3}, {"A", 1}, {"B", 2}});
    chain.SortBoardList();
    EXPECT_EQ(Order(chain), "A1 B2 C3 ");

    JOBChain four;
    AddBoards(four, {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}});
    // Positions follow the new order instead of travelling with the boards: D held 4 and now reads
    // 1.
    four.FlipBoardOrder();
    EXPECT_EQ(Order(four), "D1 C2 B3 A4 ");
}

TEST(JobModel, DeleteInsertAndPasteRenumberAsTheyShould)
{
    JOBChain chain;
    AddBoards(chain, {{"A", 1}, {"B", 2}, {"C", 3}});
    // The argument is a position counted from 1, so 2 removes B, not C. The caller owns the
    // removed board, and C moves from 3 to 2, which leaves nothing at 3 for the second delete.
    std::unique_ptr<JOBChainBoard> removed = chain.DeleteBoard(2);
    ASSERT_NE(removed, nullptr);
    EXPECT_STREQ(removed->GetRef(), "B");
    EXPECT_EQ(Order(chain), "A1 C2 ");
    EXPECT_EQ(chain.DeleteBoard(3), nullptr);

    JOBChain two;
    AddBoards(two, {{"A", 1}, {"B", 2}});
    // The new board keeps position 0 while the boards behind it are renumbered, so A goes from 1
    // to 2.
    two.InsertNewBoard(1)->SetRef("N");
    EXPECT_EQ(Order(two), "N0 A2 B3 ");
    two.InsertNewBoard(9)->SetRef("E"); // beyond the end: appended
    EXPECT_EQ(Order(two), "N0 A2 B3 E0 ");

    JOBChain paste;
    AddBoards(paste, {{"A", 1}, {"B", 2}});
    JOBChainBoard source;
    source.SetRef("P");
    source.SetPos(77);
    // The pasted board takes the position of its new place, not the source's 77, and one source
    // can be pasted repeatedly.
    paste.PasteBeforeBoard(2, &source);
    EXPECT_EQ(Order(paste), "A1 P2 B3 ");
    paste.PasteBoard(0, &source);
    EXPECT_EQ(Order(paste), "P1 A2 P3 B4 ");
}

TEST(JobModel, TheShortIndexFormIsNullPastTheEnd)
{
    JOBChain chain;
    AddBoards(chain, {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}});
    // The cast passes a uint16_t, the form under test; Order passes an int. Five boards end at
    // index 4.
    EXPECT_EQ(chain.GetBoard(static_cast<uint16_t>(5)), nullptr);
    EXPECT_NE(chain.GetBoard(static_cast<uint16_t>(4)), nullptr);
}

TEST(JobModel, CopiesOutliveTheirSourceAndShareNothing)
{
    auto original = std::make_unique<JOBProject>();
    original->SetComment("line 3");
    original->SetLotNumber("L-17");
    original->SetCounter(9);
    original->SetSerialProgramMode(false);
    JOBChainBoard* b = original->NewChain()->NewBoard();
    b->SetPos(4);
    b->SetFile("/jobs/board.xcf");
    b->SetPortID("port 7");
    b->SetActive(true);
    b->SetPassCounter(12);

    auto copy = std::make_unique<JOBProject>(original.get());
    // Changing and then destroying the source shows that the copy holds its own boards and
    // strings.
    original->GetChain(0)->GetBoard(0)->SetFile("changed");
    original.reset();

    EXPECT_STREQ(copy->GetComment(), "line 3");
    EXPECT_STREQ(copy->GetLotNumber(), "L-17");
    EXPECT_EQ(copy->GetCounter(), 9);
    EXPECT_FALSE(copy->GetSerialProgramMode());
    const JOBChainBoard* c = copy->GetChain(0)->GetBoard(0);
    EXPECT_STREQ(c->GetFile(), "/jobs/board.xcf");
    EXPECT_STREQ(c->GetPortID(), "port 7");
    EXPECT_EQ(c->GetFileTime(), nullptr); // unset stays unset
    EXPECT_EQ(c->GetPassCounter(), 12);

    JOBProject back(copy.get());
    copy.reset();
    EXPECT_STREQ(back.GetChain(0)->GetBoard(0)->GetFile(), "/jobs/board.xcf");
}

} // namespace
