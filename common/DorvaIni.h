#pragma once
#include <QString>

class IniFile;

// The keys of dorva.ini beyond LogON (see ConnectionSettings) and their defaults.
namespace DorvaIni {

// dorva.ini in the program folder.
QString path();

// Where a document folder is not configured: "c:" on Windows, the program folder elsewhere.
QString defaultDocumentFolder();

// Section Fmozno, keys DirectoryEdit1_Text .. DirectoryEdit4_Text.
enum class Folder { OrderPdf = 1, InvoicePdf = 2, DeliveryNotePdf = 3, BankOrders = 4 };
QString folderKey(Folder folder);
QString documentFolder(const IniFile& ini, Folder folder);

// The folder with a trailing separator ("/" added unless it ends with "/" or "\").
QString withSeparator(const QString& folder);

} // namespace DorvaIni
