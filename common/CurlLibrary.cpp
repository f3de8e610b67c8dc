#include "common/CurlLibrary.h"

#include "common/LibrarySymbol.h"

namespace {

struct Loaded {
    CurlLibrary api{};
    bool ok = false;
    QString error;
};

template <class F> bool resolve(QLibrary& lib, F& target, const char* name, QString& error) {
    const bool found = resolveSymbol(lib, target, name);
    if (!found && error.isEmpty())
        error = QStringLiteral("libcurl: chybí funkce ") + QString::fromLatin1(name);
    return found;
}

Loaded load() {
    Loaded l;
    // Never unloaded: handles and global state live until the program ends.
    static QLibrary curl(QStringLiteral("curl"), 4);
    QLibrary* lib = &curl;
    if (!loadForTheRun(curl)) {
        l.error = QStringLiteral("Knihovnu libcurl nelze načíst: ") + curl.errorString();
        return l;
    }
    CurlLibrary& a = l.api;
    decltype(&::curl_global_init) globalInit = nullptr;
    QString& e = l.error;
    bool ok = resolve(*lib, globalInit, "curl_global_init", e);
    ok = resolve(*lib, a.easyInit, "curl_easy_init", e) && ok;
    ok = resolve(*lib, a.easySetopt, "curl_easy_setopt", e) && ok;
    ok = resolve(*lib, a.easyPerform, "curl_easy_perform", e) && ok;
    ok = resolve(*lib, a.easyGetinfo, "curl_easy_getinfo", e) && ok;
    ok = resolve(*lib, a.easyCleanup, "curl_easy_cleanup", e) && ok;
    ok = resolve(*lib, a.easyStrerror, "curl_easy_strerror", e) && ok;
    ok = resolve(*lib, a.slistAppend, "curl_slist_append", e) && ok;
    ok = resolve(*lib, a.slistFreeAll, "curl_slist_free_all", e) && ok;
    ok = resolve(*lib, a.mimeInit, "curl_mime_init", e) && ok;
    ok = resolve(*lib, a.mimeAddpart, "curl_mime_addpart", e) && ok;
    ok = resolve(*lib, a.mimeData, "curl_mime_data", e) && ok;
    ok = resolve(*lib, a.mimeFiledata, "curl_mime_filedata", e) && ok;
    ok = resolve(*lib, a.mimeType, "curl_mime_type", e) && ok;
    ok = resolve(*lib, a.mimeEncoder, "curl_mime_encoder", e) && ok;
    ok = resolve(*lib, a.mimeFree, "curl_mime_free", e) && ok;
    if (!ok)
        return l;
    if (const CURLcode rc = globalInit(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
        l.error = QStringLiteral("libcurl: curl_global_init selhalo (%1)").arg(int(rc));
        return l;
    }
    l.ok = true;
    return l;
}

const Loaded& loaded() {
    static const Loaded l = load(); // thread-safe initialisation
    return l;
}

} // namespace

const CurlLibrary* CurlLibrary::get() {
    return loaded().ok ? &loaded().api : nullptr;
}

QString CurlLibrary::loadError() {
    return loaded().error;
}
