/*
 * Checks a proposed name for an album member against four rules, in order: it keeps the old name's
 * last four characters, it is not blank before them, it has no "/" or control character, and the
 * album can store it.
 */
#include "RenameRules.h"

#include "AlbumFormat.h"

namespace lyalbum::album {

QString fixedNamePart(const QString& name) {
    // "photo.jpg" keeps ".jpg"; a name of four characters or fewer, such as "a.b", is kept whole.
    return name.size() > 4 ? name.right(4) : name;
}

QString editableNamePart(const QString& name) {
    // Empty for a name of four characters or fewer.
    return name.left(name.size() - fixedNamePart(name).size());
}

QString nameCharacterProblem(QStringView name) {
    for (const QChar c : name) {
        if (c == u'/' || c.category() == QChar::Other_Control)
            return QStringLiteral("文件名里不能有“/”和控制字符，请换一个名字。");
    }
    return {};
}

QString memberRenameProblem(const QString& oldName, const QString& newName) {
    const QString fixed = fixedNamePart(oldName);
    if (!newName.endsWith(fixed))
        return QStringLiteral("文件名的最后四个字符（后缀）不能改，新名字要以“%1”结尾。").arg(fixed);
    // The endsWith check above ensures newName is at least as long as fixed, so first() stays in
    // range.
    if (newName.first(newName.size() - fixed.size()).trimmed().isEmpty())
        return QStringLiteral("给照片取个名吧～～");
    if (const QString problem = nameCharacterProblem(newName); !problem.isEmpty())
        return problem;
    // A name that storableText and plainMemberLine cannot turn into a member line is refused.
    if (!plainMemberLine(1, storableText(newName), {}))
        return QStringLiteral("相册无法保存这个名字里的某些字符，请换一个名字。");
    return {};
}

} // namespace lyalbum::album
