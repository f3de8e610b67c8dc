#pragma once
#include <QByteArray>
#include <QString>

// Detached Ed25519 signatures of downloaded installers.
namespace UpdateSignature {

// The public key as configured: a PEM "PUBLIC KEY" block, whose line breaks may be left out
// (an ini value is one line), or the block's base64 text alone. The DER it names is returned;
// empty when the text is no well-formed base64.
QByteArray publicKeyDer(const QString& configured);

// True only when signature is a valid Ed25519 signature of data (the raw 64 bytes as
// "openssl pkeyutl -sign -rawin" writes them) under the configured public key. A key that
// cannot be read or is not an Ed25519 key verifies nothing.
bool verify(const QByteArray& data, const QByteArray& signature, const QString& publicKey);

// The same for the contents of a file.
bool verifyFile(const QString& path, const QByteArray& signature, const QString& publicKey);

} // namespace UpdateSignature
