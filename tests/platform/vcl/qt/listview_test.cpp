#include "platform/vcl/qt/listview.h"

#include <QHeaderView>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using Vcl::TListItem;
using Vcl::TListView;

namespace {

struct ListView : ::testing::Test {
    void SetUp() override
    {
        list.AddColumn("key", 40);
        list.AddColumn("name", 60, Qt::AlignRight);
        list.resize(200, 150);
        list.OnSelectItem = [this](TListItem* item, bool selected) {
            reports.emplace_back(item->SubItem(0).toStdString(), selected);
        };
    }
    // Rows of a key and a name.
    void Fill(const std::vector<std::pair<int, const char*>>& rows)
    {
        for (const auto& [key, name] : rows)
            list.AddItem({QString::number(key), name}, nullptr);
    }
    std::string Names() const
    {
        std::string s;
        for (int i = 0; i < list.Count(); ++i)
            s += list.Item(i)->SubItem(0).toStdString();
        return s;
    }

    TListView list{nullptr};
    std::vector<std::pair<std::string, bool>> reports;
};

TEST_F(ListView, AlphaSortIsStableKeepsTheSelectionAndReportsNothing)
{
    Fill({{2, "a"}, {1, "b"}, {2, "c"}, {1, "d"}, {3, "e"}, {2, "f"}});
    int sign = 1;
    list.OnCompare = [&](const TListItem* a, const TListItem* b) {
        return sign * (a->Caption().toInt() - b->Caption().toInt());
    };
    list.SetSelected(list.Item(2));
    reports.clear();

    list.AlphaSort();
    EXPECT_EQ(Names(), "bdacfe");
    sign = -1;
    list.AlphaSort();
    EXPECT_EQ(Names(), "eacfbd");
    EXPECT_EQ(list.Selected()->SubItem(0), "c");
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_TRUE(reports.empty());

    // Rows added later go to the end, unsorted; a header click reports the column and sorts nothing.
    std::vector<int> clicks;
    list.OnColumnClick = [&](int column) { clicks.push_back(column); };
    list.AddItem({"9", "g"}, nullptr);
    list.show();
    QHeaderView* header = list.header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    EXPECT_EQ(clicks, std::vector<int>{1});
    EXPECT_EQ(Names(), "eacfbdg");
}

TEST_F(ListView, SelectionChangesReportTheLossFirstAndDeletingLeavesNoRowChosen)
{
    Fill({{1, "a"}, {2, "b"}, {3, "c"}});
    list.SetItemIndex(0);
    list.SetItemIndex(2);
    using R = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(reports, (R{{"a", true}, {"a", false}, {"c", true}}));

    reports.clear();
    list.DeleteItem(2);
    EXPECT_EQ(reports, (R{{"c", false}}));
    EXPECT_EQ(list.Selected(), nullptr);
    EXPECT_FALSE(list.currentIndex().isValid());

    // Deleting a row that is not selected keeps the selection where it is.
    list.SetItemIndex(1);
    reports.clear();
    list.DeleteItem(0);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(list.Selected()->SubItem(0), "b");

    list.Clear();
    EXPECT_EQ(reports, (R{{"b", false}}));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ItemIndex(), -1);
}

TEST_F(ListView, RowsHoldTheirObjectWeaklyAndAlignTextsAsTheirColumn)
{
    auto object = std::make_unique<QObject>();
    TListItem* item = list.AddItem({"1", "x"}, object.get());
    EXPECT_EQ(item->Data(), object.get());
    EXPECT_EQ(item->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    object.reset();
    EXPECT_EQ(item->Data(), nullptr);
}

TEST_F(ListView, CheckBoxesAreShownOnlyWhenAsked)
{
    Fill({{1, "a"}});
    EXPECT_FALSE(list.Item(0)->data(0, Qt::CheckStateRole).isValid());
    list.SetCheckBoxes(true);
    Fill({{2, "b"}});
    EXPECT_FALSE(list.Item(0)->Checked());
    list.Item(1)->SetChecked(true);
    EXPECT_TRUE(list.Item(1)->Checked());
    EXPECT_TRUE(list.Item(0)->data(0, Qt::CheckStateRole).isValid());
}

TEST_F(ListView, MouseSelectionAndClicksAreReported)
{
    Fill({{1, "a"}, {2, "b"}});
    int clicks = 0;
    list.OnClick = [&] { ++clicks; };
    list.show();
    const QRect row = list.visualItemRect(list.Item(1));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list.ItemIndex(), 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (std::pair<std::string, bool>{"b", true}));
}

} // namespace
