#include "CliCommon.h"

#include <cstdio>

namespace lyalbum::cli {

int fail(int code, const QString& message) {
    std::fprintf(stderr, "lyalbum-cli: %s\n", message.simplified().toUtf8().constData());
    return code;
}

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
        break;
    }
    return fail(ExitIoFailure, error.message);
}

void printLine(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

} // namespace lyalbum::cli
