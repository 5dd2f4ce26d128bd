// The Windows font names the program uses resolve to the free fonts that play their roles.

#include "ui/common/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace lyalbum::ui {
namespace {

TEST(FontsTest, ChineseFontNamesMapToInstalledFonts) {
    installFontSubstitutions();
    const struct {
        QString name;
        QString family;
    } cases[] = {
        {"黑体", "WenQuanYi Micro Hei"},
        {"楷体_GB2312", "AR PL UKai CN"},
        {"楷体", "AR PL UKai CN"},
    };
    for (const auto& c : cases) {
        if (!QFontDatabase::hasFamily(c.family)) {
            ADD_FAILURE() << c.family.toStdString()
                          << " is not installed (scripts/install-deps.sh installs it)";
            continue;
        }
        EXPECT_EQ(QFontInfo(QFont(c.name)).family(), c.family) << c.name.toStdString();
    }
    EXPECT_EQ(QFontInfo(heitiFont(7.5)).family(), "WenQuanYi Micro Hei");
    EXPECT_DOUBLE_EQ(heitiFont(7.5).pointSizeF(), 7.5);
}

} // namespace
} // namespace lyalbum::ui
