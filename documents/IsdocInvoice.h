#pragma once
#include "documents/IsdocInvoiceData.h"
#include "documents/IsdocStore.h"
#include "documents/IsdocXml.h"

#include <QString>

struct Session;

// The invoice's ISDOC file: IsdocStore reads the invoice (SQL to IsdocInvoiceData), isdocXml()
// writes the document from that data alone.

// "fa" + number + ".isdoc".
QString isdocFileName(const QString& cfakt);

// Writes the invoice's file into folder (ending with a separator) with the firm of dorva.ini, under
// a temporary name renamed when complete; returns its path.
QString writeIsdocFile(Session& session, const QString& cfakt, const QString& folder);
