/*
 * Holds secret bytes in libsodium's guarded allocations. The sized constructor allocates and
 * zeroes, a move hands the one buffer over and leaves the source empty, and the destructor frees
 * it through sodium_free. The only copies come from clone and copyOf, each making a fresh
 * allocation. A zero-sized value holds no allocation, so its data() is null.
 */
#include "SecureBytes.h"

#include <QByteArray>

#include <sodium.h>

#include <cstring>
#include <new>
#include <utility>

namespace lyalbum::album {

bool sodiumReady() {
    // Function-local static: sodium_init runs once, and its result, failure included, is reused by
    // every later call.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

SecureBytes::SecureBytes(std::size_t size) : size_(size) {
    if (size == 0)
        return;
    // An unusable libsodium is reported the same way as a failed allocation.
    if (!sodiumReady())
        throw std::bad_alloc();
    data_ = static_cast<unsigned char*>(sodium_malloc(size));
    if (data_ == nullptr)
        throw std::bad_alloc();
    sodium_memzero(data_, size);
}

SecureBytes SecureBytes::copyOf(QByteArrayView bytes) {
    SecureBytes copy(static_cast<std::size_t>(bytes.size()));
    // An empty view skips memcpy, because the copy then has a null buffer.
    if (!bytes.isEmpty())
        std::memcpy(copy.data_, bytes.data(), copy.size_);
    return copy;
}

SecureBytes SecureBytes::fromText(const QString& text) {
    // NFC: the same password typed as composed or decomposed characters gives the same bytes.
    QString composed = text.normalized(QString::NormalizationForm_C);
    QByteArray utf8 = composed.toUtf8();
    // Overwrites the composed copy; the caller's text is const and stays as it was.
    composed.fill(u'\0');
    SecureBytes copy = copyOf(utf8);
    sodium_memzero(utf8.data(), static_cast<std::size_t>(utf8.size()));
    return copy;
}

SecureBytes::~SecureBytes() {
    if (data_ != nullptr)
        sodium_free(data_); // wipes before releasing
}

SecureBytes::SecureBytes(SecureBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept {
    if (this != &other) {
        // Frees the old buffer before taking over; the self check keeps a self-move from freeing
        // its own buffer.
        if (data_ != nullptr)
            sodium_free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SecureBytes SecureBytes::clone() const {
    return copyOf(QByteArrayView(reinterpret_cast<const char*>(data_), static_cast<qsizetype>(size_)));
}

QString SecureBytes::toText() const {
    return QString::fromUtf8(reinterpret_cast<const char*>(data_), static_cast<qsizetype>(size_));
}

bool SecureBytes::operator==(const SecureBytes& other) const {
    // Sizes are compared first; the zero case avoids passing null buffers to sodium_memcmp.
    return size_ == other.size_ && (size_ == 0 || sodium_memcmp(data_, other.data_, size_) == 0);
}

} // namespace lyalbum::album
