// The layout pass as a table: for each layout and window size, where the panels go (twips).
// Expected values are worked out by hand from the window arithmetic.
#include "ui/mainwindow/LayoutPass.h"

#include <gtest/gtest.h>

#include <ostream>

namespace lyalbum::ui {
namespace {

// One row of the table: the layout and window size put in, then the expected rectangles in twips
// for the list panel, thumbnail strip, picture panel and note box. A panel hidden in that layout
// has an empty rectangle, except in D, where the list and strip keep rectangles though both flags
// are false. The design and large rows of one layout show the stretch: for A the window grows by
// 4710 × 1200, the strip and note widen by 4710, and the list and picture grow 1200 taller.
struct LayoutCase {
    const char* name;
    Layout layout;
    QSize window;
    QRect list;
    QRect strip;
    QRect picture;
    QRect note;
    // Left edge of the first of the four layout buttons; the grip follows the fourth, so in every
    // row gripLeft is firstButtonLeft + 4 × 415, e.g. 9420 + 1660 = 11080 for A at the design
    // size.
    int firstButtonLeft;
    int gripLeft;
    bool listVisible;
    bool stripVisible;
    // Compared as a bare number with welcomeFirstLine; the rows give 25 for A, 70 for B and D, 30
    // for C.
    int welcomeLine;
};

// The case's name stands for it in test names and messages (the raw bytes hold a pointer).
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

// Runs the one test below once for each LayoutCase given to INSTANTIATE_TEST_SUITE_P.
class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

// Each case is laid out from the design placement, so no earlier window size can carry into the
// result.
TEST_P(LayoutTable, PlacesPanelsForTheWindowSize) {
    const LayoutCase& c = GetParam();
    const LayoutPlacement p = layOut(c.layout, c.window, designPlacement());
    const int w = c.window.width();
    const int h = c.window.height();

    // The same in every layout: window buttons, toolbar and reorder buttons.
    EXPECT_EQ(p.picMM, QRect(w - 885 - 80, 70, 885, 285));
    // The toolbar keeps its design rectangle at any window width; the space to its right is
    // covered by the fillers tested further down.
    EXPECT_EQ(p.picBack, QRect(10, 430, 11265, 750));
    // The reorder buttons hang from the bottom edge: at the design height 8805 the first starts at
    // 8465, and the fourth sits three widths, 2025 twips, further right.
    EXPECT_EQ(p.cmdUpDown[0], QRect(10, h - 340, 675, 270));
    EXPECT_EQ(p.cmdUpDown[3], QRect(10 + 3 * 675, h - 340, 675, 270));

    // Hidden panels are checked only in D, where the rows still give the list and strip a place;
    // in B and C the hidden panel's rectangle is not looked at.
    if (c.listVisible || c.layout == Layout::D) {
        EXPECT_EQ(p.picKLst, c.list);
    }
    if (c.stripVisible || c.layout == Layout::D) {
        EXPECT_EQ(p.picKSlt, c.strip);
    }
    EXPECT_EQ(p.picKShowMe, c.picture);
    EXPECT_EQ(p.txtMemo, c.note);
    // The lyrics panel covers the picture panel from the same origin and at the same height, but
    // 30 twips narrower.
    EXPECT_EQ(p.picKShowLrc,
              QRect(c.picture.left(), c.picture.top(), c.picture.width() - 30, c.picture.height()));

    // Four layout buttons of OpA's width along the note box, then the grip.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.layoutButtons[i], QRect(c.firstButtonLeft + i * 415, c.note.top(), 415, 255)) << i;
    // The grip is narrower (180) and taller (270) than the buttons and shares the note box's top.
    EXPECT_EQ(p.picRB, QRect(c.gripLeft, c.note.top(), 180, 270));

    EXPECT_EQ(p.listPanelVisible, c.listVisible);
    EXPECT_EQ(p.stripVisible, c.stripVisible);
    // The reorder buttons appear exactly when the list panel does.
    EXPECT_EQ(p.reorderVisible, c.listVisible);
    EXPECT_EQ(p.welcomeFirstLine, c.welcomeLine);
    // Only B and D set closesTip.
    EXPECT_EQ(p.closesTip, c.layout == Layout::B || c.layout == Layout::D);
}

// Design size 11295 × 8805 and a larger window 16005 × 10005.
INSTANTIATE_TEST_SUITE_P(Layouts, LayoutTable,
                         ::testing::Values(LayoutCase{"A_design",
                                                      Layout::A,
                                                      {11295, 8805},
                                                      {10, 1200, 2700, 7235},
                                                      {2730, 1215, 8518, 1455},
                                                      {2725, 2680, 8518, 5802},
                                                      {2725, 8492, 6875, 255},
                                                      9420,
                                                      11080,
                                                      true,
                                                      true,
                                                      25},
                                           LayoutCase{"A_large",
                                                      Layout::A,
                                                      {16005, 10005},
                                                      {10, 1200, 2700, 8435},
                                                      {2730, 1215, 13228, 1455},
                                                      {2725, 2680, 13228, 7002},
                                                      {2725, 9692, 11585, 255},
                                                      14130,
                                                      15790,
                                                      true,
                                                      true,
                                                      25},
                                           LayoutCase{"B_design",
                                                      Layout::B,
                                                      {11295, 8805},
                                                      {10, 1200, 2700, 7235},
                                                      {},
                                                      {2725, 1200, 8520, 7285},
                                                      {2725, 8495, 6855, 255},
                                                      9400,
                                                      11060,
                                                      true,
                                                      false,
                                                      70},
                                           LayoutCase{"B_large",
                                                      Layout::B,
                                                      {16005, 10005},
                                                      {10, 1200, 2700, 8435},
                                                      {},
                                                      {2725, 1200, 13230, 8485},
                                                      {2725, 9695, 11565, 255},
                                                      14110,
                                                      15770,
                                                      true,
                                                      false,
                                                      70},
                                           LayoutCase{"C_design",
                                                      Layout::C,
                                                      {11295, 8805},
                                                      {},
                                                      {10, 1200, 11235, 1455},
                                                      {10, 2655, 11235, 5837},
                                                      {10, 8492, 9575, 255},
                                                      9405,
                                                      11065,
                                                      false,
                                                      true,
                                                      30},
                                           LayoutCase{"C_large",
                                                      Layout::C,
                                                      {16005, 10005},
                                                      {},
                                                      {10, 1200, 15945, 1455},
                                                      {10, 2655, 15945, 7037},
                                                      {10, 9692, 14285, 255},
                                                      14115,
                                                      15775,
                                                      false,
                                                      true,
                                                      30},
                                           LayoutCase{"D_design",
                                                      Layout::D,
                                                      {11295, 8805},
                                                      {10, 1200, 2700, 7235},
                                                      {2730, 1215, 8518, 1455},
                                                      {10, 1190, 11230, 7275},
                                                      {10, 8475, 9615, 255},
                                                      9445,
                                                      11105,
                                                      false,
                                                      false,
                                                      70},
                                           LayoutCase{"D_large",
                                                      Layout::D,
                                                      {16005, 10005},
                                                      {10, 1200, 2700, 8435},
                                                      {2730, 1215, 13228, 1455},
                                                      {10, 1190, 15940, 8475},
                                                      {10, 9675, 14325, 255},
                                                      14155,
                                                      15815,
                                                      false,
                                                      false,
                                                      70}),
                         [](const ::testing::TestParamInfo<LayoutCase>& tested) {
                             // Test names take the case name, e.g.
                             // Layouts/LayoutTable.PlacesPanelsForTheWindowSize/A_design; gtest
                             // needs each name unique and made only of letters, digits and
                             // underscores.
                             return std::string(tested.param.name);
                         });

TEST(LayoutPass, PanelsInsideThePanelsArePixels) {
    const LayoutPlacement b = layOut(Layout::B, {11295, 8805}, designPlacement());
    // The list panel is 2700 × 7235 twips: 180 × 482 pixels; the player panel (177 × 81) sits
    // centred at its bottom and the list fills the rest.
    EXPECT_EQ(b.picMp3, QRect(1, 482 - 81, 177, 81));
    // The list takes the panel's height less the 81-pixel player, 401, and the band below starts
    // at that row across the full 180 width; the player sits at x 1, (180 − 177) / 2 rounded down.
    EXPECT_EQ(b.listLst, QRect(0, 0, 180, 482 - 81));
    EXPECT_EQ(b.playerBand, QRect(0, 401, 180, 81));
    EXPECT_EQ(b.picShowMe, QRect(0, 0, 568, 486)); // 8520 × 7285 twips

    // The paging buttons stand at both ends of the thumbnail strip (A and C only).
    const LayoutPlacement c = layOut(Layout::C, {11295, 8805}, designPlacement());
    // In C the strip is 11235 twips, 749 pixels, so the right paging button starts 15 pixels from
    // its end, at 734.
    EXPECT_EQ(c.cmdLeft, QRect(0, 0, 15, 97));
    EXPECT_EQ(c.cmdRight, QRect(749 - 15, 0, 15, 97));
}

// Fillers tile the space to the right of the toolbar, whose right edge is 10 + 11265 = 11275.
TEST(LayoutPass, FillersPassTheRightEdgeAndNeverBecomeFewer) {
    // The first filler starts at the toolbar's right edge (11275); copies of 2880 follow until one
    // passes the window's width, and there is always at least one copy.
    const LayoutPlacement design = layOut(Layout::B, {11295, 8805}, designPlacement());
    ASSERT_EQ(design.fillers.size(), 2u);
    EXPECT_EQ(design.fillers[0], QRect(11275, 430, 2880, 750));
    EXPECT_EQ(design.fillers[1], QRect(14155, 430, 2880, 750));

    // The previous placement is passed in, so the filler count builds on it. At 30000 twips the
    // sixth copy ends at 11275 + 6 × 2880 = 28555, still within the width, and the seventh,
    // starting there, ends at 31435 and passes it.
    const LayoutPlacement wide = layOut(Layout::B, {30000, 8805}, design);
    ASSERT_EQ(wide.fillers.size(), 7u);
    EXPECT_EQ(wide.fillers.back().left(), 11275 + 6 * 2880);
    EXPECT_GT(wide.fillers.back().left() + 2880, 30000);
    EXPECT_LE(wide.fillers[5].left() + 2880, 30000);

    // Narrowing back to the design width from the wide placement keeps all seven, though fewer
    // would cover it.
    const LayoutPlacement narrowAgain = layOut(Layout::B, {11295, 8805}, wide);
    EXPECT_EQ(narrowAgain.fillers.size(), 7u);
}

// A placement that would give a control a negative size is refused, and that control keeps its
// rectangle from the placement passed in.
TEST(LayoutPass, RefusedPlacementsKeepTheControlWhereItWas) {
    const LayoutPlacement before = layOut(Layout::B, {11295, 8805}, designPlacement());
    // 1000 twips high: the list panel, the picture panel and the note box would get negative
    // sizes; they stay where they were while the rest moves.
    const LayoutPlacement tiny = layOut(Layout::B, {1000, 1000}, before);
    EXPECT_EQ(tiny.picKLst, before.picKLst);
    EXPECT_EQ(tiny.picKShowMe, before.picKShowMe);
    EXPECT_EQ(tiny.txtMemo, before.txtMemo);
    // Fixed-size controls still follow the edges: 1000 − 885 − 80 = 35 for the window buttons and
    // 1000 − 340 = 660 for the reorder buttons.
    EXPECT_EQ(tiny.picMM, QRect(1000 - 965, 70, 885, 285));
    EXPECT_EQ(tiny.cmdUpDown[0], QRect(10, 1000 - 340, 675, 270));
}

TEST(LayoutPass, StoredLetterChoosesTheLayout) {
    // Only the exact capitals A to D choose their layout; empty, lower-case, unknown and longer
    // text all fall back to B.
    const std::pair<const char16_t*, Layout> cases[] = {
        {u"A", Layout::A}, {u"B", Layout::B}, {u"C", Layout::C}, {u"D", Layout::D},
        {u"", Layout::B},  {u"a", Layout::B}, {u"E", Layout::B}, {u"AB", Layout::B},
    };
    for (const auto& [text, layout] : cases)
        EXPECT_EQ(layoutFromSetting(QStringView(text)), layout) << QString::fromUtf16(text).toStdString();
    // layoutSetting and layoutFromSetting must round-trip for every layout.
    for (Layout layout : {Layout::A, Layout::B, Layout::C, Layout::D})
        EXPECT_EQ(layoutFromSetting(layoutSetting(layout)), layout);
}

// Sizes here are pixels turned to twips at 15 each; 753 × 587 pixels is the 11295 × 8805 design
// size. The minimum must fit, while one pixel less in either dimension must not.
TEST(LayoutMinimum, EveryLayoutFitsAtItsMinimumAndAtTheDesignSizeButNotBelow) {
    for (const Layout layout : {Layout::A, Layout::B, Layout::C, Layout::D}) {
        // Labels any failure with the layout's stored letter.
        SCOPED_TRACE(layoutSetting(layout).toStdString());
        const QSize least = minimumWindowSize(layout);
        const auto fits = [&](QSize pixels) {
            const QSize window = pixels * 15;
            return controlsFit(layOut(layout, window, designPlacement()), window);
        };
        EXPECT_TRUE(fits(least));
        EXPECT_TRUE(fits({753, 587}));
        EXPECT_FALSE(fits(least - QSize(1, 0)));
        EXPECT_FALSE(fits(least - QSize(0, 1)));
        // After the loop, the width check on D keeps its minimum at or above the toolbar's right
        // edge, 11275 twips.
        EXPECT_FALSE(fits({103, 87}));
    }
    // The toolbar stays whole: no layout is narrower than it.
    EXPECT_GE(minimumWindowSize(Layout::D).width() * 15, 10 + 11265);
}

} // namespace
} // namespace lyalbum::ui
