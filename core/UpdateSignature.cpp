#include "core/UpdateSignature.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace UpdateSignature {

namespace {
constexpr int Ed25519SignatureSize = 64;

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
} // namespace

QByteArray publicKeyDer(const QString& configured) {
    QString text = configured;
    text.remove(QStringLiteral("-----BEGIN PUBLIC KEY-----"));
    text.remove(QStringLiteral("-----END PUBLIC KEY-----"));
    // Line breaks of a PEM copied into one line, written literally or left as blanks.
    text.remove(QStringLiteral("\\r"));
    text.remove(QStringLiteral("\\n"));
    QByteArray base64;
    for (const QChar c : text)
        if (!c.isSpace())
            base64 += c.toLatin1();
    if (base64.isEmpty())
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

bool verify(const QByteArray& data, const QByteArray& signature, const QString& publicKey) {
    if (signature.size() != Ed25519SignatureSize)
        return false;
    const QByteArray der = publicKeyDer(publicKey);
    if (der.isEmpty())
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<EVP_PKEY, PkeyFree> key(d2i_PUBKEY(nullptr, &p, long(der.size())));
    // The whole text must be the key, and the key an Ed25519 one.
    if (!key || p != reinterpret_cast<const unsigned char*>(der.constData()) + der.size() ||
        EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
        return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char*>(data.constData()),
                            size_t(data.size())) == 1;
}

bool verifyFile(const QString& path, const QByteArray& signature, const QString& publicKey) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    return verify(data, signature, publicKey);
}

} // namespace UpdateSignature
