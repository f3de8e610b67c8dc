#pragma once
#include "common/Result.h"

#include <QByteArray>
#include <QString>

// Detached Ed25519 signatures of the update site's release manifest.
namespace UpdateSignature {

// The public key as configured: a PEM "PUBLIC KEY" block, whose line breaks may be left out
// (an ini value is one line), or the block's base64 text alone. The DER it names is returned;
// empty when the text is no well-formed base64.
QByteArray publicKeyDer(const QString& configured);

// True only when signature is a valid Ed25519 signature of data (the raw 64 bytes as
// "openssl pkeyutl -sign -rawin" writes them) under the configured public key. A key that
// cannot be read or is not an Ed25519 key verifies nothing.
bool verify(const QByteArray& data, const QByteArray& signature, const QString& publicKey);

// The signed description of one release: lines "key=value" (LF or CR LF), keys version (the
// program file's time as the version file publishes it, "yyyy-mm-dd hh:nn:ss"), file (the
// installer's file name), size (its length in bytes) and sha256 (its SHA-256 in hexadecimal).
// Other keys are left for later releases and ignored.
struct Manifest {
    QString version;
    QString file;
    qint64 size = 0;
    QByteArray sha256; // the 32 bytes
};
inline constexpr qint64 kMaxManifestBytes = 4096;
// Refused with a Czech message when a key is missing or given twice, or a value is malformed.
Result<Manifest> parseManifest(const QByteArray& text);

} // namespace UpdateSignature
