/*
 * Shared helpers for the lyalbum-cli commands: reading a command's arguments, escaping text before
 * it reaches a terminal, turning errors into one standard-error line plus an exit code, reading
 * passwords from standard input and opening an album with one. readArguments returns a code when
 * the command should stop there. Core errors go through fail(const Error&), which prints through
 * fail(int, QString). openWithPassword takes what PasswordInput::next returns, which is nothing at
 * end of input.
 */
#include "CliCommon.h"

#include <csignal>
#include <cstdio>

namespace lyalbum::cli {

QString escaped(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else if (u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x2028 && u <= 0x202E) ||
                 (u >= 0x2066 && u <= 0x2069))
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

std::optional<int> readArguments(QCommandLineParser& parser, const QStringList& args, const char* help) {
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(helpOption);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // The parser takes the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("lyalbum-cli")} + args)) {
        const QStringList unknown = parser.unknownOptionNames();
        // Only the first unknown name is reported: a one-letter name is shown with "-" and a
        // longer one with "--", so "x" reads "-x" and "max" reads "--max".
        if (!unknown.isEmpty())
            return fail(ExitUsage,
                        QStringLiteral("用法错误：未知的选项：%1%2（以“-”开头的文件名请放在 -- 之后）")
                            .arg(unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--"),
                                 unknown.first()));
        return fail(ExitUsage, QStringLiteral("用法错误：") + parser.errorText());
    }
    if (parser.isSet(helpOption)) {
        std::fputs(help, stdout);
        return ExitOk;
    }
    return std::nullopt;
}

int fail(int code, const QString& message) {
    std::fprintf(stderr, "lyalbum-cli: %s\n", escaped(message).toUtf8().constData());
    return code;
}

// NotRecognised and Damaged share ExitDamaged, while Io and Stopped fall through to ExitIoFailure.
int fail(const Error& error) {
    switch (error.kind) {
    case ErrorKind::NotRecognised:
    case ErrorKind::Damaged:
        return fail(ExitDamaged, error.message);
    case ErrorKind::WrongPassword:
        return fail(ExitWrongPassword, error.message);
    case ErrorKind::InvalidInput:
        return fail(ExitUsage, error.message);
    case ErrorKind::Io:
    case ErrorKind::Stopped:
        break;
    }
    return fail(ExitIoFailure, error.message);
}

Result<std::optional<album::SecureBytes>> PasswordInput::next() {
    QByteArray line;
    int c = 0;
    bool any = false;
    // Reads byte by byte up to a newline or end of input; any records whether a byte was read at
    // all, so an empty line gives an empty password while end of input gives nothing.
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line.append(static_cast<char>(c));
    }
    if (!any)
        return std::optional<album::SecureBytes>();
    if (line.endsWith('\r'))
        line.chop(1);
    const bool text = !line.contains('\0') && QByteArrayView(line).isValidUtf8();
    QString typed = text ? QString::fromUtf8(line) : QString();
    // The raw bytes are overwritten before either return, the rejected case included.
    line.fill('\0');
    if (!text)
        return Error{ErrorKind::InvalidInput, QStringLiteral("密码必须是 UTF-8 文字，且不能含有 NUL 字符")};
    auto secret = album::SecureBytes::fromText(typed);
    typed.fill(u'\0');
    return std::optional<album::SecureBytes>(std::move(secret));
}

Result<OpenedAlbum> openWithPassword(const QString& path, std::optional<album::SecureBytes> password) {
    auto index = album::readAlbumIndex(path);
    if (!index)
        return index.error();
    // An album without a password opens with a default-constructed key. One with a password needs
    // a password, derives the key from the index, and only then decrypts the index with that key.
    if (!index->hasPassword())
        return OpenedAlbum{std::move(index).value(), {}};
    if (!password)
        return album::lockedAlbum();
    auto key = album::unlockAlbum(index.value(), *password);
    if (!key)
        return key.error();
    auto unlocked = album::unlockIndex(std::move(index).value(), key.value());
    if (!unlocked)
        return unlocked.error();
    return OpenedAlbum{std::move(unlocked).value(), std::move(key).value()};
}

void onEndingSignals(void (*handler)(int signal)) {
#ifdef Q_OS_UNIX
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        // Querying with a null new action changes nothing; a signal already set to SIG_IGN is left
        // alone.
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        std::signal(signal, handler);
    }
#else
    (void)handler;
#endif
}

void printLine(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // Written as raw UTF-8 with no escaping.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

} // namespace lyalbum::cli
