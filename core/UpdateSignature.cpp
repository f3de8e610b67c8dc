#include "core/UpdateSignature.h"

#include "common/LibrarySymbol.h"

#include <QHash>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace UpdateSignature {

namespace {
constexpr int Ed25519SignatureSize = 64;

// libcrypto, loaded on the first check instead of being linked: the program's start does not
// map it (the database client brings it with the connection, on a thread of its own). The
// headers give the types; the functions come from the loaded library.
struct Crypto {
    decltype(&::d2i_PUBKEY) d2iPubkey = nullptr;
    decltype(&::EVP_PKEY_get_base_id) pkeyBaseId = nullptr;
    decltype(&::EVP_PKEY_free) pkeyFree = nullptr;
    decltype(&::EVP_MD_CTX_new) mdCtxNew = nullptr;
    decltype(&::EVP_MD_CTX_free) mdCtxFree = nullptr;
    decltype(&::EVP_DigestVerifyInit) digestVerifyInit = nullptr;
    decltype(&::EVP_DigestVerify) digestVerify = nullptr;
};

// nullptr when the library or one of its functions is missing: then no signature is valid.
const Crypto* crypto() {
    static const std::unique_ptr<const Crypto> loaded = []() -> std::unique_ptr<const Crypto> {
        static QLibrary libcrypto(QStringLiteral("crypto"), 3); // never unloaded
        QLibrary* lib = &libcrypto;
        if (!loadForTheRun(libcrypto))
            return nullptr;
        auto c = std::make_unique<Crypto>();
        const bool ok = resolveSymbol(*lib, c->d2iPubkey, "d2i_PUBKEY") &&
                        resolveSymbol(*lib, c->pkeyBaseId, "EVP_PKEY_get_base_id") &&
                        resolveSymbol(*lib, c->pkeyFree, "EVP_PKEY_free") &&
                        resolveSymbol(*lib, c->mdCtxNew, "EVP_MD_CTX_new") &&
                        resolveSymbol(*lib, c->mdCtxFree, "EVP_MD_CTX_free") &&
                        resolveSymbol(*lib, c->digestVerifyInit, "EVP_DigestVerifyInit") &&
                        resolveSymbol(*lib, c->digestVerify, "EVP_DigestVerify");
        return ok ? std::move(c) : nullptr;
    }();
    return loaded.get();
}

struct PkeyFree {
    const Crypto* c;
    void operator()(EVP_PKEY* k) const { c->pkeyFree(k); }
};
struct MdCtxFree {
    const Crypto* c;
    void operator()(EVP_MD_CTX* m) const { c->mdCtxFree(m); }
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
    const Crypto* c = crypto();
    if (der.isEmpty() || !c)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<EVP_PKEY, PkeyFree> key(c->d2iPubkey(nullptr, &p, long(der.size())), PkeyFree{c});
    // The whole text must be the key, and the key an Ed25519 one.
    if (!key || p != reinterpret_cast<const unsigned char*>(der.constData()) + der.size() ||
        c->pkeyBaseId(key.get()) != EVP_PKEY_ED25519)
        return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(c->mdCtxNew(), MdCtxFree{c});
    if (!ctx || c->digestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return c->digestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                           size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
                           size_t(data.size())) == 1;
}

Result<Manifest> parseManifest(const QByteArray& text) {
    const auto refused = [](const QString& why) {
        return Result<Manifest>::fail(QStringLiteral("Popis aktualizace je chybný: %1.").arg(why));
    };
    if (text.size() > kMaxManifestBytes)
        return refused(QStringLiteral("je příliš dlouhý"));
    QHash<QString, QString> values;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            return refused(QStringLiteral("řádek bez klíče"));
        const QString key = QString::fromUtf8(line.left(eq)).trimmed();
        if (values.contains(key))
            return refused(QStringLiteral("klíč %1 je uveden dvakrát").arg(key));
        values.insert(key, QString::fromUtf8(line.mid(eq + 1)).trimmed());
    }
    for (const char* key : {"version", "file", "size", "sha256"})
        if (values.value(QLatin1String(key)).isEmpty())
            return refused(QStringLiteral("chybí %1").arg(QLatin1String(key)));
    Manifest m;
    m.version = values.value(QStringLiteral("version"));
    m.file = values.value(QStringLiteral("file"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    const QString size = values.value(QStringLiteral("size"));
    if (!digits.match(size).hasMatch() || (m.size = size.toLongLong()) <= 0)
        return refused(QStringLiteral("velikost „%1“ není kladné celé číslo").arg(size));
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    const QString sha = values.value(QStringLiteral("sha256"));
    if (!hex.match(sha).hasMatch())
        return refused(QStringLiteral("otisk SHA-256 nemá 64 šestnáctkových číslic"));
    m.sha256 = QByteArray::fromHex(sha.toLatin1());
    return Result<Manifest>::ok(m);
}

} // namespace UpdateSignature
