#pragma once
#include <QString>

#include <functional>

class OrderListHost;
class QMainWindow;
class QWidget;
struct DocumentButtons;
struct Session;

// The document buttons of the main window: "OBJ", "CMR, DL", "FaV" and "email FaV+DL", each
// enabled while the current order of buttons.orderList allows it. chooseFile asks for the
// delivery note's PDF ("" when cancelled); by default the open-file dialog.
void wireDocuments(QMainWindow& main, Session& session, OrderListHost& list, const DocumentButtons& buttons,
                   std::function<QString(QWidget*)> chooseFile = {});
