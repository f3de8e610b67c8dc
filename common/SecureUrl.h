#pragma once
#include "common/Result.h"

#include <QString>

// Every address the programs fetch from (the update site, the registers, the bank's rates) must
// be HTTPS: a plain http:// answer could be changed by anybody on the way.

// True for an absolute https:// address with a host (the scheme in any case).
bool isHttpsUrl(const QString& url);

// Ok for an https:// address; otherwise the Czech refusal "<what> musí začínat https:// (<where>)."
// what names the address ("Adresa serveru aktualizací"), where the setting it comes from.
Result<void> requireHttps(const QString& url, const QString& what, const QString& where);
