#pragma once
#include "common/HttpFetch.h"

#include <QString>

// The options of the program's downloads: agent "Vantul", the extra CA bundle caFile or, when
// empty, the one named by DORVA_CA_FILE.
HttpFetchOptions downloadOptions(const QString& caFile);

// Fetches the URL anew (no cache; agent "Vantul"; proxy from the environment; only HTTPS,
// certificates verified, a certificate that does not validate counts as a URL that cannot
// be opened) and stores the body in path, replacing the file. Any status code counts as
// success and its body is saved. On failure the file is left as it was.
//
// caFile: an extra CA bundle (PEM) trusted besides the system's; when empty, the one named
// by the environment variable DORVA_CA_FILE, if any (a firm's own TLS proxy, tests).
bool downloadToFile(const QString& url, const QString& path, const QString& caFile = {});
