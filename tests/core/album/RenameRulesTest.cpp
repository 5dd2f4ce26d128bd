/*
 * Checks which new names a photo in an album may take. The old extension must stay, and the name
 * may have no path separator, no tab, no blank stem and no character lacking a GBK form. The exact
 * refusal messages are pinned.
 */
#include "core/album/RenameRules.h"

#include <gtest/gtest.h>

using namespace lyalbum;

TEST(RenameRules, AMemberKeepsItsExtensionAndTakesNoPath) {
    // Each case pairs an old name with a proposed one and says whether the rules accept it.
    const struct {
        const char* oldName;
        const char* newName;
        bool accepted;
    } cases[] = {
        {"海边.jpg", "夏天.jpg", true},
        {"海边.jpg", "..jpg", true},
        {"海边.jpg", "夏天.png", false},
        {"海边.jpg", "夏天", false},
        {"海边.jpg", " .jpg", false},
        {"海边.jpg", "a/b.jpg", false},
        {"海边.jpg", "../../b.jpg", false},
        {"海边.jpg", "a\tb.jpg", false},
        {"海边.jpg", "\xF0\x9F\x98\x80.jpg", false}, // no GBK form
        {"ab", "xab", true}, // a name of four characters or fewer stays whole, after new text
        {"ab", "x", false},
    };
    for (const auto& c : cases) {
        const QString problem =
            album::memberRenameProblem(QString::fromUtf8(c.oldName), QString::fromUtf8(c.newName));
        EXPECT_EQ(problem.isEmpty(), c.accepted) << c.newName << ": " << problem.toStdString();
    }
    EXPECT_EQ(album::memberRenameProblem(QStringLiteral("海边.jpg"), QStringLiteral(" .jpg")),
              QStringLiteral("给照片取个名吧～～"));
    EXPECT_EQ(album::nameCharacterProblem(u"a/b"),
              QStringLiteral("文件名里不能有“/”和控制字符，请换一个名字。"));
    // Dots alone are allowed. Only the separator and control characters are refused by this check.
    EXPECT_TRUE(album::nameCharacterProblem(u"a..b").isEmpty());
}
