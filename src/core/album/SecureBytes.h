#pragma once
// Secret bytes (album keys, typed passwords) in memory that is locked (never swapped to disk),
// guarded against overruns, and wiped when released.

#include <QByteArrayView>
#include <QString>

#include <cstddef>

namespace lyalbum::album {

// Initialises libsodium once; false when it cannot run on this machine.
bool sodiumReady();

class SecureBytes {
public:
    SecureBytes() = default;
    explicit SecureBytes(std::size_t size); // zero-filled
    static SecureBytes copyOf(QByteArrayView bytes);
    // The UTF-8 bytes of text in NFC (the window and lyalbum-cli both make passwords so); the
    // temporary copies are wiped.
    static SecureBytes fromText(const QString& text);
    ~SecureBytes();

    SecureBytes(SecureBytes&& other) noexcept;
    SecureBytes& operator=(SecureBytes&& other) noexcept;
    SecureBytes(const SecureBytes&) = delete;
    SecureBytes& operator=(const SecureBytes&) = delete;
    SecureBytes clone() const;

    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    // For showing a password in a masked field; the caller's copy is outside locked memory.
    QString toText() const;
    bool operator==(const SecureBytes& other) const;

private:
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace lyalbum::album
