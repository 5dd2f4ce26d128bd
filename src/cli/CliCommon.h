#pragma once
// What every lyalbum-cli command shares: exit codes and the one-line error on standard error.

#include "core/album/AlbumReader.h"
#include "core/common/Result.h"

#include <QCommandLineParser>
#include <QStringList>

#include <optional>

namespace lyalbum::cli {

enum ExitCode : int {
    ExitOk = 0,
    ExitUsage = 1,
    ExitDamaged = 2, // damaged or unrecognised file
    ExitWrongPassword = 3,
    ExitIoFailure = 4, // the file system refused: a file that cannot be read or written
};

// Text from files (names, notes, paths) made safe for a terminal: control characters, the
// direction marks and the backslash itself are written as escapes ("\x1b", "\r", "\u202e", "\\").
QString escaped(QStringView text);
// Reads a command's arguments (without the command word) with the options given to the parser:
// options may stand anywhere, "--" ends them, an option's value may begin with "-", and only "-h"
// or "--help" standing as an option asks for help. The exit code when the command ends here
// (help printed, or a usage error told), else nothing and the parser holds what was given.
std::optional<int> readArguments(QCommandLineParser& parser, const QStringList& args, const char* help);

// Prints "lyalbum-cli: <message>" (escaped) as one line on standard error and returns code.
int fail(int code, const QString& message);
// Maps an error of the core to its exit code and prints it.
int fail(const Error& error);
void printLine(const QString& text); // one line on standard output, UTF-8; the caller escapes

// handler becomes what SIGTERM, SIGINT and SIGHUP (kill, Ctrl+C, the terminal closed) do, except
// for a signal ignored by whoever started us (nohup), which stays ignored. Nothing where there
// are no such signals.
void onEndingSignals(void (*handler)(int signal));

// Passwords come from standard input, one per line, never from the argument list. A password is
// text: UTF-8 without NUL, normalised to NFC as the window does, so an album made in one opens in
// the other whatever form the keyboard gave.
class PasswordInput {
public:
    // The next line without its line end; nothing at the end of input.
    Result<std::optional<album::SecureBytes>> next();
    // The next password when wanted, else none.
    Result<std::optional<album::SecureBytes>> nextIf(bool wanted) {
        if (!wanted)
            return std::optional<album::SecureBytes>();
        return next();
    }
};

// Reads the index and, for a password album, unlocks it with the password from standard input.
struct OpenedAlbum {
    album::AlbumIndex index;
    album::AlbumKey key;
    const album::AlbumKey* keyOrNull() const { return key.isValid() ? &key : nullptr; }
};
Result<OpenedAlbum> openWithPassword(const QString& path, std::optional<album::SecureBytes> password);

// Each command takes its own arguments (without the command word) and returns the exit code.
int runMake(const QStringList& args);
int runList(const QStringList& args);
int runExtract(const QStringList& args);
int runEdit(const QStringList& args);
int runVerify(const QStringList& args);
int runResize(const QStringList& args);
int runId3(const QStringList& args);
int runLrc(const QStringList& args);
int runVideo(const QStringList& args);

} // namespace lyalbum::cli
