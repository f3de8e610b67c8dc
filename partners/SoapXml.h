#pragma once
#include "common/Result.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <functional>

// Reads a SOAP answer element by element with Qt's stream reader. A DTD (and so any entity
// declaration) or an entity reference is refused before it is expanded; a SOAP Fault ends the
// reading with its faultstring (kind Failure::Refused). service names the peer in the messages (feminine:
// "Služba VIES odpověděla"). `element` is called at every start element (the reader stands on it) and may
// return a refusal that ends the reading.
Result<void> readSoap(const QByteArray& xml, const QString& service, bool feminine,
                      const std::function<Result<void>(QXmlStreamReader&)>& element);
